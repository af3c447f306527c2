#include "engine/draw/web_assets.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <unistd.h>
#endif

namespace eng {

void EnsureAssetFile(const std::string& fullPath, const std::string& relative) {
#ifdef __EMSCRIPTEN__
  if (::access(fullPath.c_str(), F_OK) == 0) return;
  EM_ASM({
    if (Module.zorboFetchAssetNow) Module.zorboFetchAssetNow(UTF8ToString($0), UTF8ToString($1));
  }, fullPath.c_str(), relative.c_str());
#else
  (void)fullPath;
  (void)relative;
#endif
}

}  // namespace eng
