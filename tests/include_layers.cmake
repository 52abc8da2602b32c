# The folders of the program are layers: a file may include its own layer and the layers below
# it, never one above, so that an operation never calls back into what is built on it.
# Run as: cmake -DSOURCE_DIR=<the source root> -P include_layers.cmake
cmake_policy(SET CMP0057 NEW)
set(layers
  engine
  tonal+geometry+curves
  imagefiles+modules
  shell
  desktop
  app+cli)

# The window and the command line change the picture only through the session (shell/), so the
# operation folders are out of their reach.
set(operations tonal geometry)
set(through_session app cli)

set(rank 0)
set(folders)
foreach(layer IN LISTS layers)
  string(REPLACE "+" ";" members "${layer}")
  foreach(folder IN LISTS members)
    set(rank_${folder} ${rank})
    list(APPEND folders ${folder})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(upward "")
set(bypass "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" included "${line}")
      if(DEFINED rank_${included} AND rank_${included} GREATER rank_${folder})
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        string(APPEND upward "\n  ${name}: ${line}")
      endif()
      if(folder IN_LIST through_session AND included IN_LIST operations)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        string(APPEND bypass "\n  ${name}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(upward)
  list(JOIN layers " < " order)
  message(FATAL_ERROR "includes of a higher layer (${order}):${upward}")
endif()

if(bypass)
  message(FATAL_ERROR "app/ and cli/ include an operation folder (${operations}) instead of going through "
                      "the session's edits (shell/session.h, shell/edit.h):${bypass}")
endif()
