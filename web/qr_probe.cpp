// The browser build's QR code for the Node tests (the page's encoder and
// picture, run by Node): qr_probe TEXT_FILE OUT.png MAX_SIDE encodes the
// file's bytes, prints the matrix a row a line ('1' dark), and saves the
// QR picture drawn on a 1080x1920 canvas as a PNG. A text it cannot encode:
// the reason on stderr, exit 2.
#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "engine/core/engine.h"
#include "engine/draw/png_write.h"
#include "engine/draw/render_sdl.h"
#include "platform/qr_code.h"
#include "screens/qr_picture.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: qr_probe TEXT_FILE OUT.png MAX_SIDE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "qr_probe: cannot read " << argv[1] << "\n";
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plat::QrMatrix m;
  std::string error;
  if (!plat::EncodeQr(text, &m, &error)) {
    std::cerr << "qr_probe: " << error << "\n";
    return 2;
  }
  for (int y = 0; y < m.size; ++y) {
    std::string row;
    for (int x = 0; x < m.size; ++x) row += m.Dark(x, y) ? '1' : '0';
    std::cout << row << "\n";
  }

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, eng::kCanvasWidth, eng::kCanvasHeight, 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    std::cerr << "qr_probe: no canvas: " << SDL_GetError() << "\n";
    return 1;
  }
  bool saved = false;
  {
    eng::SdlRenderer draw(renderer, surface);
    eng::Engine e;
    auto* qr = e.CreateNode("JoinCode")->Add<QrPicture>();
    qr->maxSide = std::stof(argv[3]);
    if (!qr->SetText(text, &error) || !qr->Shown()) {
      std::cerr << "qr_probe: no picture: " << error << "\n";
      return 1;
    }
    draw.DrawFrame(e);
    SDL_RenderFlush(renderer);
    saved = eng::WritePng(argv[2], static_cast<const uint32_t*>(surface->pixels), surface->w, surface->h,
                          surface->pitch, &error);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  if (!saved) std::cerr << "qr_probe: " << error << "\n";
  return saved ? 0 : 1;
}
