# Browser build: `zorbo` is the page's script (zorbo.js + zorbo.wasm); its
# data packages are made by scripts/web-build.sh. `zorbo_node` is the same
# game as a headless runner for Node, reading and writing the real files.
set(ZORBO_WEB_COMMON_LINK
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB)
target_link_options(zorbo PRIVATE ${ZORBO_WEB_COMMON_LINK}
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0
  -sMAX_WEBGL_VERSION=2 -sGL_PREINITIALIZED_CONTEXT=1 "SHELL:-sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,callMain,addRunDependency,removeRunDependency]"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json
  -sINVOKE_RUN=1)

add_executable(zorbo_node ${APP_SRC})
zorbo_uses(zorbo_node app)
target_link_options(zorbo_node PRIVATE ${ZORBO_WEB_COMMON_LINK}
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
add_dependencies(zorbo_node zorbo_assets)
