/*
 * Turns picture files and pictures made in code into something drawable, and keeps ownership of
 * the pointers it hands out. Get works by path: it takes pixels or a surface from the pictures::
 * loader, passes a surface through Make, and stores the result, null included, so a failure is not
 * tried again. Made does the same by object address, with a weak pointer to tell whether that
 * address still means the same picture. LoadedImage does not destroy its SDL texture, so the
 * texture has to be destroyed before an entry is erased or replaced.
 */
#include "engine/draw/texture_cache.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/trace.h"
#include "engine/draw/asset_dir.h"
#include "engine/draw/picture_loader.h"
#include "engine/draw/web_assets.h"

namespace eng {

// Destroys textures, so the SDL renderer they belong to must still exist at this point.
TextureCache::~TextureCache() {
  Clear();
  pictures::Drop();
}

// Only the SDL texture needs this; soft pixels go with the LoadedImage. Null is fine, since failed
// pictures are stored as null.
void TextureCache::Free(LoadedImage* p) {
  if (p && p->texture) SDL_DestroyTexture(p->texture);
}

// Pointers handed out by Get and Made dangle after this. Failures are forgotten too, so the next
// Get of such a path tries the file again.
void TextureCache::Clear() {
  for (auto& [path, p] : pictures_) Free(p.get());
  pictures_.clear();
  for (auto& [key, m] : made_) Free(m.image.get());
  made_.clear();
  pictures::Forget();
}

namespace {

// A large picture in another format goes up in strips of rows: converting it
// whole first would hold a second full-size copy of it for nothing.
SDL_Texture* UploadInStrips(SDL_Renderer* r, SDL_Surface* s) {
  constexpr int kStripRows = 64;
  // A 1024x200 picture has 204800 pixels, under the limit of 262144, and goes up whole.
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->w * s->h < 512 * 512)
    return SDL_CreateTextureFromSurface(r, s);
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
  if (!t) return SDL_CreateTextureFromSurface(r, s);
  Uint32 key = 0;
  bool keyed = SDL_GetColorKey(s, &key) == 0;
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  SDL_GetSurfaceBlendMode(s, &blend);
  // The last strip may be shorter: 600 rows make nine strips of 64 and one of 24.
  for (int y = 0; y < s->h; y += kStripRows) {
    int rows = std::min(kStripRows, s->h - y);
    // Borrows the rows of s without copying them, so s must outlive the strip, and freeing the
    // strip leaves them alone.
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormatFrom(static_cast<Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch),
                                                           s->w, rows, s->format->BitsPerPixel, s->pitch,
                                                           s->format->format);
    SDL_Surface* argb = nullptr;
    if (part) {
      // The strip is a new surface that shares only pixels with s. Without the palette and colour
      // key its indexed colours would be wrong and its keyed pixels opaque.
      if (s->format->palette) SDL_SetSurfacePalette(part, s->format->palette);
      if (keyed) SDL_SetColorKey(part, SDL_TRUE, key);
      SDL_SetSurfaceBlendMode(part, blend);
      argb = SDL_ConvertSurfaceFormat(part, SDL_PIXELFORMAT_ARGB8888, 0);
    }
    SDL_Rect rect{0, y, s->w, rows};
    bool ok = argb && SDL_UpdateTexture(t, &rect, argb->pixels, argb->pitch) == 0;
    if (argb) SDL_FreeSurface(argb);
    if (part) SDL_FreeSurface(part);
    if (!ok) {  // out of memory half-way: the plain way, or nothing
      SDL_DestroyTexture(t);
      return SDL_CreateTextureFromSurface(r, s);
    }
  }
  return t;
}

}  // namespace

// Only reads s, which stays the caller's. On failure width and height are set all the same, so
// success shows only in texture or pixels.
LoadedImage TextureCache::Make(SDL_Surface* s) const {
  LoadedImage p;
  p.width = s->w;
  p.height = s->h;
  if (direct_) {
    p.pixels = soft::Picture::FromSurface(s);
  } else {
    p.texture = UploadInStrips(renderer_, s);
    if (p.texture) SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
  }
  return p;
}

const LoadedImage* TextureCache::Get(const std::string& path) {
  auto it = pictures_.find(path);
  if (it != pictures_.end()) return it->second.get();
  std::string full = AssetPath(path);
  // Still on its way (the browser's background download): nothing drawn
  // until it is in (Has stays false), and it comes first.
  if (AssetStatus(full, path) == AssetState::Coming) {
    WantAssets({path});
    return nullptr;
  }
  // Counted before decoding, so a file that fails counts as well.
  ++loads_;
  std::unique_ptr<LoadedImage> entry;
  bool prefetched = false;
  pictures::Decoded early = pictures::Take(path, &prefetched);
  if (early.pixels && !direct_) {  // decoded for the other kind of drawing
    early.pixels.reset();
    prefetched = false;
  }
  // A prefetched result is used as it is, even with neither pixels nor surface; then its error is
  // logged below instead of decoding again.
  if (!prefetched) early = pictures::DecodeNow(path);
  if (early.pixels) {
    entry = std::make_unique<LoadedImage>();
    entry->width = early.pixels->Width();
    entry->height = early.pixels->Height();
    entry->pixels = std::move(early.pixels);
  } else if (SDL_Surface* s = early.surface) {
    entry = std::make_unique<LoadedImage>(Make(s));
    SDL_FreeSurface(s);
    if (!entry->texture && !entry->pixels) {
      LogWarning("image: cannot use " + path + " (" + SDL_GetError() + "), drawing a placeholder");
      entry.reset();
    }
  } else {
    LogWarning("image: cannot load " + path + " (" + early.error + "), drawing a placeholder");
  }
  // Stores null on failure, which the lookup at the top then returns without another warning.
  return (pictures_[path] = std::move(entry)).get();
}

const LoadedImage* TextureCache::Made(const std::shared_ptr<const PixelPicture>& p) {
  if (!p) return nullptr;
  auto it = made_.find(p.get());
  // The same address for a new picture after the old one went: made again.
  if (it != made_.end() && it->second.picture.lock() == p) return it->second.image.get();
  // Entries of pictures that are gone are swept only when a new one is about to be made; a hit
  // returns earlier and costs one lookup.
  for (auto i = made_.begin(); i != made_.end();) {
    if (i->second.picture.expired()) {
      Free(i->second.image.get());
      i = made_.erase(i);
    } else {
      ++i;
    }
  }
  MadeEntry entry{p, nullptr};
  // SDL would read width * height values through the bare pointer: a 4x4 picture needs exactly 16
  // in argb.
  const bool fits = p->width > 0 && p->height > 0 && p->argb.size() == size_t(p->width) * size_t(p->height);
  SDL_Surface* s = fits ? SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(p->argb.data()), p->width,
                                                             p->height, 32, p->width * 4, SDL_PIXELFORMAT_ARGB8888)
                        : nullptr;
  if (s) {
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    entry.image = std::make_unique<LoadedImage>(Make(s));
    SDL_FreeSurface(s);
    if (entry.image->texture && !p->smooth) SDL_SetTextureScaleMode(entry.image->texture, SDL_ScaleModeNearest);
    if (!entry.image->texture && !entry.image->pixels) entry.image.reset();
  }
  if (!entry.image)
    LogWarning("image: cannot make a picture of " + std::to_string(p->width) + "x" + std::to_string(p->height) +
               " pixels" + (fits ? std::string(" (") + SDL_GetError() + ")" : " (its pixels do not match its size)"));
  MadeEntry& slot = made_[p.get()];
  Free(slot.image.get());
  slot = std::move(entry);
  return slot.image.get();
}

bool TextureCache::HasMade(const std::shared_ptr<const PixelPicture>& p) const {
  if (!p) return true;
  // A failed picture counts as made while it lives, because its entry stays with a null image.
  auto it = made_.find(p.get());
  return it != made_.end() && it->second.picture.lock() == p;
}

// Replaces whatever the path held, a remembered failure included, and ends pointers Get gave out
// for it. A null surface marks the path as missing, so Get returns nullptr without looking for a
// file.
void TextureCache::Adopt(const std::string& path, SDL_Surface* s) {
  auto& slot = pictures_[path];
  if (slot && slot->texture) SDL_DestroyTexture(slot->texture);
  slot = s ? std::make_unique<LoadedImage>(Make(s)) : nullptr;
}
}  // namespace eng
