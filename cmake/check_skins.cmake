# Every row of the skin table (src/profile/skin_table.h) has its robot's art
# in assets/robots/<member in lower case>/, and every robot folder there is a
# row: adding a skin is one row and its art.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/profile/skin_table.h rows REGEX "^[ \t]*X\\(")
set(ids)
foreach(row ${rows})
  string(REGEX REPLACE "^[ \t]*X\\(([A-Za-z0-9_]+),.*" "\\1" member "${row}")
  string(TOLOWER ${member} id)
  list(APPEND ids ${id})
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/assets/robots/${id}/body.png)
    message(FATAL_ERROR "skin ${member} has no art: assets/robots/${id}/body.png is missing "
                        "(tools/gen_robots.py makes it)")
  endif()
endforeach()
if(NOT ids)
  message(FATAL_ERROR "no rows in src/profile/skin_table.h")
endif()
file(GLOB folders RELATIVE ${CMAKE_SOURCE_DIR}/assets/robots ${CMAKE_SOURCE_DIR}/assets/robots/*)
foreach(f ${folders})
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/assets/robots/${f} AND NOT f IN_LIST ids)
    message(FATAL_ERROR "assets/robots/${f} is no row of the skin table (src/profile/skin_table.h)")
  endif()
endforeach()
