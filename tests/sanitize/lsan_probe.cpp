// Starts SDL the way the headless game does (video, audio, pads, pictures,
// fonts, the software renderer on a canvas), makes one object of the kind named on the command line and, unless
// told to leak it, frees it again. Under the sanitizer build's leak check a
// leaked object must be reported: the suppressions cover SDL's own
// allocations, never one the game made. Usage: lsan_probe FONT none|surface|font
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lsan_probe FONT none|surface|font\n");
    return 2;
  }
  const std::string leak = argv[2];
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0 ||
      TTF_Init() != 0 || IMG_Init(IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "lsan_probe: %s\n", SDL_GetError());
    return 2;
  }
  Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024);  // the dummy driver may refuse; leaks or not, the same
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* ren = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
  TTF_Font* font = TTF_OpenFont(argv[1], 16);
  if (!ren || !font) {
    std::fprintf(stderr, "lsan_probe: %s\n", SDL_GetError());
    return 2;
  }
  SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Zorbo", SDL_Color{255, 255, 255, 255});
  SDL_Texture* tex = text ? SDL_CreateTextureFromSurface(ren, text) : nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!tex || !surface) {
    std::fprintf(stderr, "lsan_probe: %s\n", SDL_GetError());
    return 2;
  }
  if (leak != "surface") SDL_FreeSurface(surface);
  SDL_DestroyTexture(tex);
  SDL_FreeSurface(text);
  if (leak != "font") TTF_CloseFont(font);
  SDL_DestroyRenderer(ren);
  SDL_FreeSurface(canvas);
  Mix_CloseAudio();
  Mix_Quit();
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
  std::printf("lsan_probe: %s\n", leak == "none" ? "freed everything" : ("left a " + leak + " behind").c_str());
  return 0;
}
