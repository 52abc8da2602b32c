# The English translation covers every marked text of the window and of the core's tables and
# keeps none that is gone: lupdate, run over the sources into a copy of the .ts, finds nothing new
# and nothing vanished.
# Run as: cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<source root> -DWORK_DIR=<scratch folder>
#               "-DOPTIONS=<lupdate options>" -P translations_current.cmake
file(GLOB sources ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/shell/*.cpp ${SOURCE_DIR}/shell/*.h
  ${SOURCE_DIR}/desktop/*.cpp ${SOURCE_DIR}/desktop/*.h)
file(MAKE_DIRECTORY ${WORK_DIR})
set(ts ${WORK_DIR}/mondoray_en.ts)
file(COPY_FILE ${SOURCE_DIR}/translations/mondoray_en.ts ${ts})
execute_process(COMMAND ${LUPDATE} -I ${SOURCE_DIR} ${OPTIONS} ${sources} -ts ${ts}
  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "lupdate failed:\n${output}")
endif()
file(READ ${ts} content)
string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation type=\"(unfinished|vanished|obsolete)\""
  stale "${content}")
if(stale)
  string(REPLACE ";" "\n" stale "${stale}")
  message(FATAL_ERROR "translations/mondoray_en.ts is behind the sources (refresh it with the "
    "update_translations target and translate what is new):\n${stale}")
endif()
