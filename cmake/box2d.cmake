# Box2D, compiled here from the one source archive the browser build's other
# libraries come from (ZORBO_WEB_DEPS, default ../shared/web-deps beside the
# checkout), checked against that folder's SHA256SUMS. The desktop and the
# browser build thus run the same physics code, built the same way: no fused
# multiply-add and no fast-math, so both round every step alike.
set(ZORBO_WEB_DEPS "$ENV{ZORBO_WEB_DEPS}" CACHE PATH
    "Folder of the library source archives (default: ../shared/web-deps beside the checkout)")
set(_deps "${ZORBO_WEB_DEPS}")
if(NOT _deps)
  # The team's checkout has shared/ beside it and a worktree one folder further
  # up; a clone made elsewhere finds it beside the checkout it was cloned from.
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} remote get-url origin
                  OUTPUT_VARIABLE _origin OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(_places ${CMAKE_SOURCE_DIR}/../shared/web-deps ${CMAKE_SOURCE_DIR}/../../shared/web-deps)
  if(_origin AND IS_DIRECTORY "${_origin}")
    list(APPEND _places ${_origin}/../shared/web-deps)
  endif()
  foreach(d ${_places})
    if(IS_DIRECTORY ${d})
      set(_deps ${d})
      break()
    endif()
  endforeach()
endif()
set(_archive ${_deps}/box2d-2.4.1.tar.gz)
if(NOT _deps OR NOT EXISTS ${_archive} OR NOT EXISTS ${_deps}/SHA256SUMS)
  message(FATAL_ERROR "no box2d-2.4.1.tar.gz with its SHA256SUMS in ${_deps} "
                      "(looked beside the checkout; set ZORBO_WEB_DEPS=DIR)")
endif()
file(STRINGS ${_deps}/SHA256SUMS _sums REGEX "  box2d-2\\.4\\.1\\.tar\\.gz$")
string(REGEX MATCH "^[0-9a-f]+" _want "${_sums}")
file(SHA256 ${_archive} _have)
if(NOT _want OR NOT _have STREQUAL _want)
  message(FATAL_ERROR "${_archive} does not match its SHA256SUMS (${_have}, listed ${_want})")
endif()

set(_src ${CMAKE_BINARY_DIR}/box2d)
if(NOT EXISTS ${_src}/${_have})
  file(REMOVE_RECURSE ${_src})
  file(ARCHIVE_EXTRACT INPUT ${_archive} DESTINATION ${_src}
       PATTERNS box2d-2.4.1/include box2d-2.4.1/src box2d-2.4.1/LICENSE)
  file(TOUCH ${_src}/${_have})
endif()
set(_root ${_src}/box2d-2.4.1)
file(GLOB_RECURSE _b2srcs ${_root}/src/*.cpp)
add_library(zorbo_box2d STATIC ${_b2srcs})
target_include_directories(zorbo_box2d SYSTEM PUBLIC ${_root}/include)
target_include_directories(zorbo_box2d PRIVATE ${_root}/src)
target_compile_options(zorbo_box2d PRIVATE -w -O2)
set_target_properties(zorbo_box2d PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_library(box2d::box2d ALIAS zorbo_box2d)
