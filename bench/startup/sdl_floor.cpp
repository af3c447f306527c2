// The floor for start-up: an SDL2 program that opens one window, draws one frame and quits.
// Built and run by side_by_side.py next to the game.
#include <SDL.h>

int main() {
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window* w = SDL_CreateWindow("floor", 0, 0, 540, 960, 0);
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
  SDL_SetRenderDrawColor(r, 20, 20, 40, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
