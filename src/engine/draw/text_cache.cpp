/*
 * Turns strings into drawable pictures and keeps them, so a repeated string costs a lookup instead
 * of a render. A request becomes a key, and a hit is handed back and moved to the front of the
 * recency list. A miss opens or reuses a font, renders, drops the entries unused for longest and
 * stores the result. Depending on the direct flag, the result is an SDL texture or a software
 * picture. The map and the recency list must change together, since each slot holds its own
 * position in the list.
 */
#include "engine/draw/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/draw/web_assets.h"
#include "engine/core/trace.h"
#include "engine/draw/asset_dir.h"
#include "engine/draw/texture_cache.h"

namespace eng {

namespace {
// Rounds to nearest, so 0.5 gives 127.5 and then 128; values outside 0..1 end at 0 or 255.
uint8_t Byte(float v) { return uint8_t(std::clamp(std::lround(v * 255.0f), 0L, 255L)); }

std::string FontFile(bool bold) {
  const char* name = bold ? "NanumGothicBold.ttf" : "NanumGothic.ttf";
  std::string p = AssetPath(std::string("fonts/") + name);
  // Opened only to learn whether the file can be read.
  if (SDL_RWops* f = SDL_RWFromFile(p.c_str(), "rb")) {
    SDL_RWclose(f);
    return p;
  }
  // A source-tree run before the build copied the font: use the system's copy.
  return std::string("/usr/share/fonts/truetype/nanum/") + name;
}
}  // namespace

std::size_t TextCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<std::string>()(k.text);
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::size_t(k.size));
  mix(std::size_t(k.bold));
  mix(std::size_t(k.rgb));
  mix(std::size_t(k.align + 1));
  return h;
}

TextCache::TextCache(SDL_Renderer* r, std::size_t capacity, bool direct)
    : renderer_(r), capacity_(std::max<std::size_t>(capacity, 1)), direct_(direct) {
  if (TTF_Init() != 0) Log(std::string("text: cannot start the font engine: ") + TTF_GetError());
}

TextCache::~TextCache() {
  Clear();
  // Fonts must be closed before TTF_Quit; a failed open leaves a null here.
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  fonts_.clear();
  TTF_Quit();
}

void TextCache::Clear() {
  for (auto& [key, slot] : entries_)
    if (slot.entry.texture) SDL_DestroyTexture(slot.entry.texture);
  entries_.clear();
  lru_.clear();
}

// A failed open is stored as null and not tried again, while a face still on its way is not
// stored, so the next call asks anew.
TTF_Font* TextCache::Font(int pixelSize, bool bold) {
  auto key = std::make_pair(pixelSize, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  std::string file = FontFile(bold);
  // Still on its way (the browser's background download): no text in this
  // face until it is in.
  std::string rel = std::string("fonts/") + (bold ? "NanumGothicBold.ttf" : "NanumGothic.ttf");
  if (AssetStatus(file, rel) == AssetState::Coming) {
    WantAssets({rel});
    return nullptr;
  }
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
  if (!f && !fontMissingLogged_) {
    fontMissingLogged_ = true;
    Log("text: cannot open font " + file + ": " + TTF_GetError());
  }
  fonts_[key] = f;
  return f;
}

bool TextCache::FontsAvailable() { return Font(32, false) && Font(32, true); }

TextCache::Key TextCache::MakeKey(const std::string& utf8, int pixelSize, bool bold, Color c, int align) {
  const bool multiline = utf8.find('\n') != std::string::npos;
  const uint32_t rgb = (uint32_t(Byte(c.r)) << 16) | (uint32_t(Byte(c.g)) << 8) | Byte(c.b);
  // Alignment matters only between lines, so single-line text shares one entry for every align.
  // Sizes above 1000 share the entry for 1000.
  return Key{utf8, std::min(pixelSize, 1000), bold, rgb, multiline ? align : 0};
}

bool TextCache::Has(const std::string& utf8, int pixelSize, bool bold, Color c, int align) const {
  return utf8.empty() || pixelSize <= 0 || entries_.count(MakeKey(utf8, pixelSize, bold, c, align)) > 0;
}

// The reference lasts until its entry is evicted by a later miss or dropped by Clear.
const TextCache::Entry& TextCache::Get(const std::string& utf8, int pixelSize, bool bold,
                                       Color c, int align) {
  if (utf8.empty() || pixelSize <= 0) return empty_;
  Key key = MakeKey(utf8, pixelSize, bold, c, align);
  pixelSize = key.size;
  const bool multiline = utf8.find('\n') != std::string::npos;
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Splicing moves the node without invalidating the iterator kept in the slot.
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.entry;
  }

  Entry e;
  e.serial = NextPictureSerial();
  std::unique_ptr<soft::Picture> pixels;
  TTF_Font* f = Font(pixelSize, bold);
  // Looked up with the capped size, the same one Font stores under.
  if (!f && !fonts_.count({pixelSize, bold})) return empty_;  // its face is on its way: not kept
  if (f) {
    // The alignment stays set on the shared font, so it is set again before each render.
    TTF_SetFontWrappedAlign(f, align < 0   ? TTF_WRAPPED_ALIGN_LEFT
                               : align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                           : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Color col{Byte(c.r), Byte(c.g), Byte(c.b), 255};
    // A wrap width of 0 breaks lines only at newlines.
    SDL_Surface* s = multiline ? TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), col, 0)
                               : TTF_RenderUTF8_Blended(f, utf8.c_str(), col);
    ++renders_;
    if (s) {
      if (direct_) {
        pixels = soft::Picture::FromSurface(s);
        // Still valid after the owner moves into the slot, as the picture itself stays put.
        e.pixels = pixels.get();
      } else {
        e.texture = SDL_CreateTextureFromSurface(renderer_, s);
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
      }
      e.width = s->w;
      e.height = s->h;
      SDL_FreeSurface(s);
    }
  }

  // Makes room before inserting: with capacity 3 and 3 entries, one goes and the new one makes 3
  // again.
  while (entries_.size() >= capacity_ && !lru_.empty()) {
    auto old = entries_.find(lru_.back());
    if (old != entries_.end()) {
      if (old->second.entry.texture) SDL_DestroyTexture(old->second.entry.texture);
      entries_.erase(old);
    }
    lru_.pop_back();
  }
  lru_.push_front(key);
  auto& slot = entries_[key];
  slot.entry = e;
  slot.pixels = std::move(pixels);
  slot.lru = lru_.begin();
  return slot.entry;
}

}  // namespace eng
