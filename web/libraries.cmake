# The browser build's libraries, built by scripts/web-deps.sh into the build
# folder, under the same target names the desktop build takes from pkg-config.
set(ZORBO_WEB_PREFIX "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "Libraries built for the browser")
if(NOT EXISTS "${ZORBO_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no browser libraries in ${ZORBO_WEB_PREFIX}: run scripts/web-deps.sh first (make web does)")
endif()
list(APPEND CMAKE_PREFIX_PATH "${ZORBO_WEB_PREFIX}")
list(APPEND CMAKE_FIND_ROOT_PATH "${ZORBO_WEB_PREFIX}")

function(zorbo_web_library name)
  set(libs)
  foreach(lib ${ARGN})
    list(APPEND libs "${ZORBO_WEB_PREFIX}/lib/lib${lib}.a")
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ZORBO_WEB_PREFIX}/include/SDL2;${ZORBO_WEB_PREFIX}/include"
    INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()
set(_ttf_libs SDL2_ttf)
if(EXISTS "${ZORBO_WEB_PREFIX}/lib/libfreetype.a")
  list(APPEND _ttf_libs freetype)
endif()
zorbo_web_library(PkgConfig::SDL2 SDL2_image ${_ttf_libs} SDL2_mixer SDL2)
zorbo_web_library(PkgConfig::SODIUM sodium)
zorbo_web_library(PkgConfig::SQLITE sqlite3)

# The first visit carries the WebAssembly: built for size (28 kB less of
# it, Brotli'd, than -O3), and a whole match runs as fast (the Node runner
# timed both ways with farm-bench).
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")

# What the browser's C++ library lacks (web/compat), and coroutines as
# WebAssembly tail calls.
add_compile_options(-mtail-call -Wno-deprecated-experimental-coroutine
  "SHELL:-isystem ${CMAKE_SOURCE_DIR}/web/compat"
  "SHELL:-include ${CMAKE_SOURCE_DIR}/web/compat/compat.h")
add_link_options(-mtail-call)
