// While a shared match's frame waits for the partner's input, the window
// keeps presses queued for the frame that runs (a tap's lift landing on a
// waiting display tick was lost); while a scene waits for its files they are
// dropped. The window's own events count at once either way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"
#include "engine/window.h"

namespace {

SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event ev{};
  ev.type = type;
  ev.button.which = 0;
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.x = x;
  ev.button.y = y;
  return ev;
}

}  // namespace

TEST(PresentWindow, PressesWaitingForAFrameAreHeldOrDropped) {
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  if (!driver || std::strcmp(driver, "offscreen") != 0) GTEST_SKIP() << "needs SDL_VIDEODRIVER=offscreen";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  eng::SetLogQuiet(true);
  struct Case {
    const char* what;
    bool hold;         // HoldInput, else SkipInput, on the waiting ticks
    int clicksAfter;   // once a frame runs
  } cases[] = {{"a shared match's frame waits: held", true, 1}, {"a scene waits for its files: dropped", false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::string err;
    eng::Engine e;
    int clicks = 0;
    e.CreateNode("Pause")->Add<eng::Button>([&clicks](eng::Button& b) {
      b.size = {400, 400};
      b.onClick = [&clicks] { ++clicks; };
    });
    eng::Window::Options shown;
    shown.software = true;
    shown.vsync = false;
    auto win = eng::Window::Create(shown, &err);
    ASSERT_NE(win, nullptr) << err;
    win->PumpEvents(e);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // The press lands on one waiting tick and its lift on the next.
    SDL_Window* sw = present_test::OurWindow();
    ASSERT_NE(sw, nullptr);
    int x = 0, y = 0;  // the window's middle, where the button is
    SDL_GetWindowSize(sw, &x, &y);
    x /= 2;
    y /= 2;
    SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, x, y), up = Mouse(SDL_MOUSEBUTTONUP, x, y);
    SDL_PushEvent(&down);
    k.hold ? win->HoldInput(e) : win->SkipInput(e);
    SDL_PushEvent(&up);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    k.hold ? win->HoldInput(e) : win->SkipInput(e);
    EXPECT_EQ(clicks, 0) << "no press reaches the game while no frame runs";
    EXPECT_TRUE(win->CloseRequested()) << "the window's own events count at once";

    win->PumpEvents(e);
    EXPECT_EQ(clicks, k.clicksAfter);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  eng::SetLogQuiet(false);
}
