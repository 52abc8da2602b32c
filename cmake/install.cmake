# Install rules, included at the end of the top-level CMakeLists.txt.
#
# The programs load their codec modules only from the folder of the running executable (resolved
# through /proc/self/exe), so the real executables and the modules share one private folder and
# the binary folder holds relative symlinks to the executables.
include(GNUInstallDirs)

set(MONDORAY_PRIVATE_DIR ${CMAKE_INSTALL_LIBDIR}/mondoray)
# The desktop program is optional (MONDORAY_BUILD_APP); its desktop entry, AppStream metadata,
# icons and manual page go with it.
set(MONDORAY_PROGRAMS mondoray-cli)
if(TARGET mondoray)
  list(PREPEND MONDORAY_PROGRAMS mondoray)
  install(FILES ${PROJECT_SOURCE_DIR}/data/${MONDORAY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/data/${MONDORAY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()
foreach(program IN LISTS MONDORAY_PROGRAMS)
  install(FILES ${PROJECT_SOURCE_DIR}/data/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/completion/mondoray-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME mondoray-cli)
install(TARGETS ${MONDORAY_PROGRAMS} RUNTIME DESTINATION ${MONDORAY_PRIVATE_DIR})
install(TARGETS ${MONDORAY_CODEC_MODULES} LIBRARY DESTINATION ${MONDORAY_PRIVATE_DIR})

# The links are made at install time from the prefix in force then, so `cmake --install --prefix`
# and DESTDIR are honoured; relative link text keeps a staged or moved tree working.
set(program_files)
foreach(program IN LISTS MONDORAY_PROGRAMS)
  list(APPEND program_files $<TARGET_FILE_NAME:${program}>)
endforeach()
install(CODE "set(mondoray_bindir [[${CMAKE_INSTALL_BINDIR}]])
  set(mondoray_private_dir [[${MONDORAY_PRIVATE_DIR}]])
  set(mondoray_programs [[${program_files}]])")
install(CODE [[
  foreach(dir_var IN ITEMS mondoray_bindir mondoray_private_dir)
    if(NOT IS_ABSOLUTE "${${dir_var}}")
      set(${dir_var} "${CMAKE_INSTALL_PREFIX}/${${dir_var}}")
    endif()
  endforeach()
  file(RELATIVE_PATH mondoray_link_dir "${mondoray_bindir}" "${mondoray_private_dir}")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${mondoray_bindir}")
  foreach(program IN LISTS mondoray_programs)
    set(link "$ENV{DESTDIR}${mondoray_bindir}/${program}")
    message(STATUS "Installing: ${link} -> ${mondoray_link_dir}/${program}")
    file(CREATE_LINK "${mondoray_link_dir}/${program}" "${link}" SYMBOLIC)
    # The manifest lists paths without DESTDIR, like CMake's own entries.
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${mondoray_bindir}/${program}")
  endforeach()
]])
