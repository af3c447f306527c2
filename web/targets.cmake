# Browser build: `zorbo` is the page's script (zorbo.js + zorbo.wasm); its
# data packages are made by scripts/web-build.sh. `zorbo_node` is the same
# game as a headless runner for Node, reading and writing the real files.
set(ZORBO_WEB_COMMON_LINK
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -lwebsocket.js)
target_link_options(zorbo PRIVATE ${ZORBO_WEB_COMMON_LINK}
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0
  -sMAX_WEBGL_VERSION=2 -sGL_PREINITIALIZED_CONTEXT=1 "SHELL:-sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,callMain,addRunDependency,removeRunDependency]"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json
  -sINVOKE_RUN=1
  # Each line the game prints reaches the page in one call.
  --pre-js ${CMAKE_SOURCE_DIR}/web/print_lines.js
  --js-library ${CMAKE_SOURCE_DIR}/web/canvas_pixels.js)
set_property(TARGET zorbo APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/print_lines.js)
set_property(TARGET zorbo APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/canvas_pixels.js)

add_executable(zorbo_node ${APP_SRC})
zorbo_uses(zorbo_node app)
target_link_options(zorbo_node PRIVATE ${ZORBO_WEB_COMMON_LINK}
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0
  # Node's stand-in for the page's WebSocket, and the online run's wait.
  --pre-js ${CMAKE_SOURCE_DIR}/web/node_ws.js)
set_property(TARGET zorbo_node APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/node_ws.js)
add_dependencies(zorbo_node zorbo_assets)

# The browser's QR encoder, a script among the assets: qrcode-generator from
# npm, fetched and checked by scripts/web-build.sh (the page gets it with the
# assets that follow the title; the runner for Node reads it from its folder).
set(ZORBO_WEB_QR_SCRIPT "" CACHE FILEPATH "qrcode-generator's qrcode.js (scripts/web-build.sh fetches it)")
if(NOT EXISTS "${ZORBO_WEB_QR_SCRIPT}")
  message(FATAL_ERROR "no QR encoder script at \"${ZORBO_WEB_QR_SCRIPT}\": build with scripts/web-build.sh (make web)")
endif()
add_custom_target(zorbo_web_qr
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORBO_ASSET_DIR}/lib
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZORBO_WEB_QR_SCRIPT} ${ZORBO_ASSET_DIR}/lib/qrcode.js
  DEPENDS zorbo_assets VERBATIM)
add_dependencies(zorbo_node zorbo_web_qr)

# The encoder and the QR picture under Node, for web/tests/qr_code.test.mjs.
add_executable(zorbo_qr_probe web/qr_probe.cpp)
zorbo_uses(zorbo_qr_probe screens)
target_link_options(zorbo_qr_probe PRIVATE ${ZORBO_WEB_COMMON_LINK}
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
add_dependencies(zorbo_qr_probe zorbo_web_qr)
