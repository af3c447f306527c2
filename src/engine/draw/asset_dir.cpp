#include "engine/draw/asset_dir.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

// The installed assets' folder seen from the installed binary's (set by the
// build from its install folders).
#ifndef ZORBO_INSTALLED_ASSETS
#define ZORBO_INSTALLED_ASSETS "../share/games/zorbo"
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

// The folder of the running program, with a trailing slash. Under Node that
// is the script's folder (SDL answers "/" there); in a page, SDL's "/" is
// where the page's file system holds the assets.
std::string ProgramDir() {
#ifdef __EMSCRIPTEN__
  char script[4096] = {0};
  if (EM_ASM_INT({
        if (typeof __dirname !== 'string') return 0;
        stringToUTF8(__dirname + '/', $0, $1);
        return 1;
      }, script, int(sizeof script)))
    return script;
#endif
  char* base = SDL_GetBasePath();
  if (!base) return "";
  std::string dir = base;
  SDL_free(base);
  return dir;
}

}  // namespace

const std::string& AssetDir() {
  static const std::string dir = [] {
    if (const char* env = std::getenv("ZORBO_ASSETS"); env && *env && IsDir(env)) return std::string(env);
    // Only folders found from the program's own: the assets/ beside the
    // binaries of a build folder, or the installed tree's; never a path of
    // the machine that built it.
    const std::string base = ProgramDir();
    if (IsDir(base + "assets")) return base + "assets";
    if (IsDir(base + ZORBO_INSTALLED_ASSETS)) return base + ZORBO_INSTALLED_ASSETS;
    return base + "assets";  // nothing there: missing files are reported from there
  }();
  return dir;
}

std::string AssetPath(const std::string& relative) {
  std::string full = AssetDir() + "/" + relative;
  // The browser build keeps large opaque pictures as JPEG beside the name
  // the game asks for (tools/web_pictures.py).
  constexpr std::string_view kPng = ".png";
  if (relative.size() > kPng.size() && relative.compare(relative.size() - kPng.size(), kPng.size(), kPng) == 0 &&
      ::access(full.c_str(), F_OK) != 0) {
    std::string jpg = full.substr(0, full.size() - kPng.size()) + ".jpg";
    if (::access(jpg.c_str(), F_OK) == 0) return jpg;
  }
  return full;
}

}  // namespace eng
