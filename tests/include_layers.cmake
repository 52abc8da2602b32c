# The folders of the program are layers: a file may include its own layer and the layers below
# it, never one above, so that an operation never calls back into what is built on it.
# Run as: cmake -DSOURCE_DIR=<the source root> -P include_layers.cmake
set(layers
  engine
  tonal+geometry+curves
  imagefiles+modules
  shell
  desktop
  app+cli)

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
    endforeach()
  endforeach()
endforeach()

if(upward)
  list(JOIN layers " < " order)
  message(FATAL_ERROR "includes of a higher layer (${order}):${upward}")
endif()
