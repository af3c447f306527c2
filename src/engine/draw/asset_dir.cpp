#include "engine/draw/asset_dir.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/draw/web_assets.h"

#ifndef ZORBO_BUILD_ASSETS
#define ZORBO_BUILD_ASSETS ""
#endif
#ifndef ZORBO_SOURCE_ASSETS
#define ZORBO_SOURCE_ASSETS ""
#endif
#ifndef ZORBO_INSTALLED_ASSETS
#define ZORBO_INSTALLED_ASSETS ""
#endif

namespace eng {

namespace {

bool IsDir(const std::string& p) {
  if (p.empty()) return false;
  // SDL has no stat; opening the manifest or the folder itself tells enough.
  if (SDL_RWops* f = SDL_RWFromFile((p + "/manifest.txt").c_str(), "rb")) {
    SDL_RWclose(f);
    return true;
  }
  if (FILE* f = std::fopen(p.c_str(), "rb")) {  // opening a folder works on Linux
    std::fclose(f);
    return true;
  }
  return false;
}

// An installed binary's assets, found from the binary's own folder (so the
// installed tree works under any prefix, from any working folder).
std::string InstalledAssetDir() {
  if (!*ZORBO_INSTALLED_ASSETS) return "";
  char* base = SDL_GetBasePath();
  if (!base) return "";
  std::string dir = std::string(base) + ZORBO_INSTALLED_ASSETS;
  SDL_free(base);
  return dir;
}

}  // namespace

const std::string& AssetDir() {
  static const std::string dir = [] {
    if (const char* env = std::getenv("ZORBO_ASSETS"); env && *env && IsDir(env)) return std::string(env);
    if (std::string installed = InstalledAssetDir(); IsDir(installed)) return installed;
    if (IsDir(ZORBO_BUILD_ASSETS)) return std::string(ZORBO_BUILD_ASSETS);
    if (IsDir(ZORBO_SOURCE_ASSETS)) return std::string(ZORBO_SOURCE_ASSETS);
    return std::string("assets");
  }();
  return dir;
}

std::string AssetPath(const std::string& relative) {
  std::string full = AssetDir() + "/" + relative;
  EnsureAssetFile(full, relative);
  return full;
}

}  // namespace eng
