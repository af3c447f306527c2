#include "engine/draw/web_assets.h"

#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

namespace {
#ifdef __EMSCRIPTEN__
std::string Joined(const std::vector<std::string>& prefixes) {
  std::string all;
  for (const std::string& p : prefixes) all += p + "\n";
  return all;
}
#endif
}  // namespace

AssetState AssetStatus(const std::string& fullPath, const std::string& relative) {
#ifdef __EMSCRIPTEN__
  // The download's own count first: a file still coming is asked for every
  // frame it would show, and each look into the page's file system walks its
  // path in script. The page writes a file before it counts it in.
  int coming = EM_ASM_INT({ return Module.zorboAssets ? Module.zorboAssets.coming(UTF8ToString($0)) : 0; },
                          relative.c_str());
  if (coming) return AssetState::Coming;
#else
  (void)relative;
#endif
  return ::access(fullPath.c_str(), F_OK) == 0 ? AssetState::Here : AssetState::Missing;
}

void WantAssets(const std::vector<std::string>& prefixes) {
#ifdef __EMSCRIPTEN__
  EM_ASM({ if (Module.zorboAssets) Module.zorboAssets.want(UTF8ToString($0)); }, Joined(prefixes).c_str());
#else
  (void)prefixes;
#endif
}

std::vector<std::string> AssetsHere(const std::vector<std::string>& relatives) {
#ifdef __EMSCRIPTEN__
  std::vector<std::string> here;
  for (const std::string& r : relatives)
    if (!EM_ASM_INT({ return Module.zorboAssets ? Module.zorboAssets.coming(UTF8ToString($0)) : 0; }, r.c_str()))
      here.push_back(r);
  return here;
#else
  return relatives;
#endif
}

double AssetsIn(const std::vector<std::string>& prefixes) {
#ifdef __EMSCRIPTEN__
  return EM_ASM_DOUBLE({ return Module.zorboAssets ? Module.zorboAssets.share(UTF8ToString($0)) : 1; },
                       Joined(prefixes).c_str());
#else
  (void)prefixes;
  return 1;
#endif
}

}  // namespace eng
