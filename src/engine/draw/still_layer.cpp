// The world's still bottom kept in a texture of the output's size.
#include <SDL.h>

#include "engine/draw/render_sdl.h"
#include "engine/draw/still_layer.h"

namespace eng {

void SdlRenderer::ForgetStill() { still_.reset(); }

bool SdlRenderer::KeepStill(const World& w, uint64_t scene, bool* remade) {
  if (direct_ || !SDL_RenderTargetSupported(r_)) return false;
  const size_t count = w.still;
  StillLayer::Key key;
  key.scene = scene;
  key.view = w.view;
  key.background = w.background;
  key.target = SDL_GetRenderTarget(r_);
  SDL_RenderGetScale(r_, &key.scaleX, &key.scaleY);
  SDL_RenderGetViewport(r_, &key.viewport);
  key.parts.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    StillLayer::Part p;
    p.drawable = w.items[i];
    p.at = w.items[i]->node()->DrawMatrix();
    if (auto* s = dynamic_cast<const SpriteRenderer*>(w.items[i])) {
      p.sprite = s->sprite;
      p.color = s->color;
      p.size = s->size;
      p.pivot = s->pivot;
    }
    key.parts.push_back(std::move(p));
  }
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(r_, &ow, &oh) != 0 || ow <= 0 || oh <= 0 || !(key.scaleX > 0 && key.scaleY > 0))
    return false;
  *remade = false;
  if (!still_ || still_->width != ow || still_->height != oh || !(still_->key == key)) {
    *remade = true;
    if (!still_ || still_->width != ow || still_->height != oh) {
      still_.reset();
      auto layer = std::make_unique<StillLayer>();
      layer->texture = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ow, oh);
      if (!layer->texture) return false;  // drawn the plain way, every frame
      layer->width = ow;
      layer->height = oh;
      SDL_SetTextureBlendMode(layer->texture, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(layer->texture, SDL_ScaleModeNearest);  // shown pixel for pixel
      still_ = std::move(layer);
    }
    // Drawn as the output would draw it: same size, scale and viewport.
    if (SDL_SetRenderTarget(r_, still_->texture) != 0) {
      still_.reset();
      return false;
    }
    SDL_RenderSetScale(r_, key.scaleX, key.scaleY);
    SDL_RenderSetViewport(r_, &key.viewport);
    Clear(w.background);
    for (size_t i = 0; i < count; ++i) DrawItem(*w.items[i], w.view);
    SDL_SetRenderTarget(r_, key.target);
    still_->key = std::move(key);
  }
  return true;
}

void SdlRenderer::CopyStill(const std::vector<SDL_Rect>* parts) {
  // In output pixels: scale and viewport off for the copy, then back.
  const StillLayer::Key& k = still_->key;
  SDL_RenderSetScale(r_, 1, 1);
  SDL_RenderSetViewport(r_, nullptr);
  if (!parts)
    SDL_RenderCopy(r_, still_->texture, nullptr, nullptr);  // in place of the frame's clear
  else
    for (const SDL_Rect& r : *parts) SDL_RenderCopy(r_, still_->texture, &r, &r);
  SDL_RenderSetScale(r_, k.scaleX, k.scaleY);
  SDL_RenderSetViewport(r_, &k.viewport);
}

}  // namespace eng
