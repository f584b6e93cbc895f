# Fails when a source file of a library includes a header of a library it may not see: the layers of
# src/ are kept by construction, not by convention. Run by the build (target check_layers) as
#   cmake -DSOURCE_DIR=<project source dir> -P cmake/CheckLayers.cmake
#
# Each library may include itself and the libraries listed for it, which are the ones it is linked with;
# a library above another (queue above engines, ui above queue) is never listed for the lower one.
cmake_minimum_required(VERSION 3.25)

set(layers
  "core:"
  "settings:core"
  "sff:"
  "rtf:core"
  "mail:core"
  "platform:core"
  "engines:core settings sff rtf mail platform"
  "queue:core settings platform engines"
  "ui:core settings platform engines rtf queue"
  "app:core settings platform engines queue ui")

set(libraries)
foreach(entry IN LISTS layers)
  string(REGEX REPLACE ":.*" "" library "${entry}")
  list(APPEND libraries ${library})
endforeach()

set(violations "")
foreach(entry IN LISTS layers)
  string(FIND "${entry}" ":" colon)
  string(SUBSTRING "${entry}" 0 ${colon} library)
  math(EXPR start "${colon} + 1")
  string(SUBSTRING "${entry}" ${start} -1 allowed)
  string(REPLACE " " ";" allowed "${allowed}")
  list(APPEND allowed ${library})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/src/${library}/*.h" "${SOURCE_DIR}/src/${library}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" included "${line}")
      list(FIND libraries ${included} known)
      list(FIND allowed ${included} permitted)
      if(known GREATER_EQUAL 0 AND permitted LESS 0)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        string(APPEND violations "  ${shown}: ${line} (src/${library} may include: ${allowed})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes across the layers of src/:\n${violations}")
endif()
