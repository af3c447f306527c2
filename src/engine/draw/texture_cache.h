#pragma once
// Pictures loaded once per path, as SDL textures or as pixels for the direct
// blitter.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/draw/render.h"
#include "engine/draw/soft_blit.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace eng {

// A loaded picture: an SDL texture for the renderer and, when drawing goes
// straight into a surface, the pixels for the direct blitter.
// A number no other picture made in this process has: what a frame drew from,
// where a texture's address may come back for another picture.
inline uint64_t NextPictureSerial() {
  static uint64_t last = 0;
  return ++last;
}

struct LoadedImage {
  uint64_t serial = NextPictureSerial();
  SDL_Texture* texture = nullptr;
  std::unique_ptr<soft::Picture> pixels;
  int width = 0, height = 0;
};

// Images loaded once per path; a missing or broken file is logged once and
// remembered as missing.
class TextureCache {
 public:
  // direct: keep pixels for the direct blitter instead of SDL textures.
  TextureCache(SDL_Renderer* r, bool direct) : renderer_(r), direct_(direct) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  // nullptr when the file is missing or cannot be read, or is still on its
  // way (then Has stays false and it is tried again on the next Get).
  const LoadedImage* Get(const std::string& path);
  // Registers a picture made in code under a path (the surface stays the caller's).
  void Adopt(const std::string& path, SDL_Surface* s);
  // The texture of a picture made in code, made at first use and kept while
  // the picture lives; nullptr for an empty or broken one (logged).
  const LoadedImage* Made(const std::shared_ptr<const PixelPicture>& p);
  // Made would find its texture made (or known to fail).
  bool HasMade(const std::shared_ptr<const PixelPicture>& p) const;
  int Loads() const { return loads_; }  // files read so far (tests)
  bool Has(const std::string& path) const { return pictures_.count(path) > 0; }
  void Clear();

 private:
  LoadedImage Make(SDL_Surface* s) const;
  SDL_Renderer* renderer_;
  bool direct_;
  std::unordered_map<std::string, std::unique_ptr<LoadedImage>> pictures_;  // null: missing
  struct MadeEntry {
    std::weak_ptr<const PixelPicture> picture;  // expired: the texture goes at the next new one
    std::unique_ptr<LoadedImage> image;         // null: could not be made
  };
  std::unordered_map<const PixelPicture*, MadeEntry> made_;
  void Free(LoadedImage* p);
  int loads_ = 0;
};

}  // namespace eng
