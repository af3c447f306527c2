# The floors of src/: each folder is a library that sees only its own folder
# and the floors below it. A floor's compiler finds headers through a folder
# of its own in the build tree (floors/NAME) that holds links to exactly those
# folders, so `#include "profile/game_manager.h"` names the floor and an
# include of a higher floor does not build. Floors link one another
# privately. docs/architecture.md says what each floor is for.

set(ZORBO_FLOORS_DIR ${CMAKE_BINARY_DIR}/floors)
set_property(GLOBAL PROPERTY ZORBO_FLOORS "")

# The folders `name` sees: itself and, through each floor it uses, all below.
function(_zorbo_sees out name)
  set(sees ${name})
  foreach(u ${ARGN})
    get_property(below GLOBAL PROPERTY ZORBO_FLOOR_SEES_${u})
    list(APPEND sees ${below})
  endforeach()
  list(REMOVE_DUPLICATES sees)
  set(${out} ${sees} PARENT_SCOPE)
endfunction()

# The build-tree folder `view` with links to the given folders of src/.
function(_zorbo_view view)
  set(dir ${ZORBO_FLOORS_DIR}/${view})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(f ${ARGN})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${f} ${dir}/${f} SYMBOLIC)
  endforeach()
endfunction()

function(_zorbo_check_uses who)
  get_property(floors GLOBAL PROPERTY ZORBO_FLOORS)
  foreach(u ${ARGN})
    if(NOT u IN_LIST floors)
      message(FATAL_ERROR "${who} uses `${u}`, which is no floor defined before it: "
                          "a floor may only stand on floors below it")
    endif()
  endforeach()
endfunction()

# zorbo_floor(NAME [USES floor...] [LIBS library...] [NO_LIBRARY])
# A floor of src/NAME. USES names the floors right below it (those they stand
# on come with them); a floor can only use one defined before it, so the
# table has no circle. LIBS are outside libraries its headers expose.
# NO_LIBRARY: the floor's sources go into executables (the app's main).
function(zorbo_floor name)
  cmake_parse_arguments(F "NO_LIBRARY" "" "USES;LIBS" ${ARGN})
  _zorbo_check_uses("floor ${name}" ${F_USES})
  _zorbo_sees(sees ${name} ${F_USES})
  set_property(GLOBAL APPEND PROPERTY ZORBO_FLOORS ${name})
  set_property(GLOBAL PROPERTY ZORBO_FLOOR_SEES_${name} ${sees})
  _zorbo_view(${name} ${sees})
  if(F_NO_LIBRARY)
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(zorbo_${name} STATIC ${srcs})
  target_include_directories(zorbo_${name} PRIVATE ${ZORBO_FLOORS_DIR}/${name})
  target_link_libraries(zorbo_${name} PUBLIC ${F_LIBS})
  list(REMOVE_ITEM sees ${name})
  foreach(s ${sees})
    target_link_libraries(zorbo_${name} PRIVATE zorbo_${s})
  endforeach()
endfunction()

# zorbo_uses(TARGET FLOOR): an executable (the app, a test, a bench, a tool)
# standing on that floor: it sees what the floor sees and links all of it.
function(zorbo_uses target floor)
  _zorbo_check_uses("target ${target}" ${floor})
  get_property(sees GLOBAL PROPERTY ZORBO_FLOOR_SEES_${floor})
  target_include_directories(${target} PRIVATE ${ZORBO_FLOORS_DIR}/${floor})
  foreach(s ${sees})
    if(TARGET zorbo_${s})
      target_link_libraries(${target} PRIVATE zorbo_${s})
    endif()
  endforeach()
endfunction()

# After the last floor: src/ has no folder outside the table, and no file of a
# floor includes one it does not see (cmake/check_floors.cmake, also a test).
function(zorbo_check_floors)
  get_property(floors GLOBAL PROPERTY ZORBO_FLOORS)
  set(table ${ZORBO_FLOORS_DIR}/table.cmake)
  set(text "set(FLOORS ${floors})\n")
  foreach(f ${floors})
    get_property(sees GLOBAL PROPERTY ZORBO_FLOOR_SEES_${f})
    string(APPEND text "set(SEES_${f} ${sees})\n")
  endforeach()
  file(WRITE ${table} "${text}")
  set(ZORBO_FLOOR_TABLE ${table} PARENT_SCOPE)
  set(SRC_DIR ${CMAKE_SOURCE_DIR}/src)
  set(TABLE ${table})
  include(${CMAKE_SOURCE_DIR}/cmake/check_floors.cmake)
endfunction()
