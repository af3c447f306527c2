#pragma once
// Rendered strings as textures, keyed by (text, size, bold, colour, alignment),
// so a label that does not change is rasterised once. Bounded: the least
// recently used entries go first.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/math.h"
#include "engine/draw/soft_blit.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace eng {

class TextCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;  // nullptr for an empty string or no font
    const soft::Picture* pixels = nullptr;  // instead of the texture, for direct drawing
    int width = 0, height = 0;       // texture size in pixels
    uint64_t serial = 0;             // NextPictureSerial() of its texture or pixels
  };

  // direct: keep pixels for the direct blitter instead of SDL textures.
  TextCache(SDL_Renderer* r, std::size_t capacity = 256, bool direct = false);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of the string in that style; rendered on first request. The
  // texture is white-alpha blended; apply the colour's alpha with an alpha mod.
  // align matters only for strings with line breaks.
  const Entry& Get(const std::string& utf8, int pixelSize, bool bold, Color c, int align);
  // Get would find it rendered (a string with nothing to render counts too).
  bool Has(const std::string& utf8, int pixelSize, bool bold, Color c, int align) const;

  int Renders() const { return renders_; }  // strings rasterised so far (tests)
  std::size_t Size() const { return entries_.size(); }
  std::size_t Capacity() const { return capacity_; }
  bool FontsAvailable();  // the font files could be opened
  void Clear();

 private:
  struct Key {
    std::string text;
    int size;
    bool bold;
    uint32_t rgb;
    int align;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Slot {
    Entry entry;
    std::unique_ptr<soft::Picture> pixels;
    std::list<Key>::iterator lru;
  };
  TTF_Font* Font(int pixelSize, bool bold);
  static Key MakeKey(const std::string& utf8, int pixelSize, bool bold, Color c, int align);

  SDL_Renderer* renderer_;
  std::size_t capacity_;
  bool direct_;
  std::unordered_map<Key, Slot, KeyHash> entries_;
  std::list<Key> lru_;  // front = most recently used
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  bool fontMissingLogged_ = false;
  int renders_ = 0;
  Entry empty_;
};

}  // namespace eng
