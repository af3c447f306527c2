// A window with SDL's software renderer (no GPU, as under the offscreen
// driver) draws with our blitter into a canvas and presents it as one
// texture: its screenshots match the offscreen canvas's, and what reaches
// the window is the latest frame, letterboxed.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "canvas_fixture.h"
#include "engine/core/engine.h"
#include "engine/input/input_sdl.h"
#include "engine/draw/render.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"
#include "engine/window.h"
#include "support/png_shot.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Floor, turned and faded sprites, shapes, a dial and texts.
void BuildScene(eng::Engine& e) {
  e.CreateNode("Camera")->Add<eng::Camera>([](eng::Camera& c) { c.viewHeight = 32; });
  e.CreateNode("Floor")->Add<eng::SpriteRenderer>([](eng::SpriteRenderer& s) {
    s.sprite = {"arena/floor.png"};
    s.size = {17, 17};
  });
  // Two rows of four: i % 4 picks the column and i / 4, an integer division, the row. Robot 5
  // lands at x 1 * 3 - 4.5 = -1.5 and y 1 * 5 - 2.5 = 2.5, turned by 185.
  for (int i = 0; i < 8; ++i) {
    eng::Node* n = e.CreateNode("Robot" + std::to_string(i));
    n->SetLocalPosition({float(i % 4) * 3 - 4.5f, float(i / 4) * 5 - 2.5f, 0});
    n->SetLocalRotation(float(i) * 37);
    n->Add<eng::SpriteRenderer>([i](eng::SpriteRenderer& s) {
      s.sprite = {i % 2 ? "robots/basic/body.png" : "fx/shield.png"};
      s.size = {3, 3};
      s.order = 1;
      // Robots 0, 3 and 6 are tinted and faded, which covers both pictures: 0 and 6 use the
      // shield, 3 the body.
      if (i % 3 == 0) s.color = eng::Color{1, 0.6f, 0.6f, 0.7f};
    });
  }
  e.CreateNode("Rim")->Add<eng::ShapeRenderer>([](eng::ShapeRenderer& s) {
    s.order = 2;
    s.paint = [](eng::Renderer& r, const eng::Node&) {
      r.Ring({0, 0}, 8, 0.5f, eng::Color{0.4f, 0.5f, 0.6f, 1});
      r.FillCircle({6, 6}, 1, eng::Color{1, 0.3f, 0.3f, 0.5f});
    };
  });
  eng::Node* canvas = e.CreateNode("Canvas");
  eng::Node* dial = e.CreateNode("Dial", canvas);
  dial->SetLocalPosition({300, -700, 0});
  dial->Add<eng::Image>([](eng::Image& i) {
    i.size = {200, 200};
    i.sprite = {"buffs/blue.png"};
    i.fillMethod = eng::Image::Fill::Radial;
  })->SetFill(0.4f);
  for (int i = 0; i < 4; ++i) {
    eng::Node* n = e.CreateNode("Text" + std::to_string(i), canvas);
    // The texts sit at y 800, 650, 500 and 350. The first is turned upside down, and the odd ones
    // are Korean.
    n->SetLocalPosition({0, 800.0f - float(i) * 150, 0});
    if (i == 0) n->SetLocalRotation(180);
    n->Add<eng::Text>([](eng::Text& t) {
      t.size = {600, 80};
      t.fontSize = 48;
      t.bold = true;
    })->SetText(i % 2 ? "점수 " + std::to_string(i) : "Score " + std::to_string(i));
  }
}

using test_support::Shot;

using present_test::OurWindow;

}  // namespace

TEST(PresentWindow, SoftwareWindowDrawsTheOffscreenCanvasPicture) {
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  // The null test must come first, since strcmp cannot take a null pointer when the variable is
  // unset.
  if (!driver || std::strcmp(driver, "offscreen") != 0) GTEST_SKIP() << "needs SDL_VIDEODRIVER=offscreen";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  eng::SetLogQuiet(true);
  // A folder of its own: other builds run this test at the same time.
  test_support::TempDir tmp("zorbo_present_window");
  ASSERT_FALSE(tmp.path().empty());
  fs::path dir = tmp.path();
  std::string err;
  {
    // The engine lives in an inner block, so it is gone before the log is turned back on and
    // before the temporary folder goes out of scope.
    eng::Engine e;
    BuildScene(e);
    eng::Window::Options hidden;
    hidden.visible = false;
    auto off = eng::Window::Create(hidden, &err);
    ASSERT_NE(off, nullptr) << err;
    eng::Window::Options shown;
    shown.software = true;
    // Without vsync, drawing does not wait for a display's refresh.
    shown.vsync = false;
    auto win = eng::Window::Create(shown, &err);
    ASSERT_NE(win, nullptr) << err;

    // A frame of another colour first: the window must show the latest one.
    e.FindComponent<eng::Camera>()->background = eng::Color{1, 0, 1, 1};
    // Only this window gets the magenta frame, as only its presented output is read back below. If
    // it showed a frame late, the background samples would be far from the screenshot's colours.
    win->Draw(e);
    e.FindComponent<eng::Camera>()->background = eng::Color::FromBytes(20, 24, 36);
    off->Draw(e);
    win->Draw(e);
    ASSERT_TRUE(off->SaveScreenshot((dir / "offscreen.png").string(), &err)) << err;
    ASSERT_TRUE(win->SaveScreenshot((dir / "window.png").string(), &err)) << err;
    Shot a((dir / "offscreen.png").string()), b((dir / "window.png").string());
    ASSERT_TRUE(a.s && b.s);
    // The loop below reads up to the full canvas size, so a picture of another size has to stop
    // the test here.
    ASSERT_EQ(b.s->w, eng::kCanvasWidth);
    ASSERT_EQ(b.s->h, eng::kCanvasHeight);
    int differ = 0;
    for (int y = 0; y < eng::kCanvasHeight; ++y)
      for (int x = 0; x < eng::kCanvasWidth; ++x) differ += a.Rgb(x, y) != b.Rgb(x, y);
    EXPECT_EQ(differ, 0) << "the window's canvas is the offscreen canvas, pixel for pixel";

    // What the window shows: the canvas letterboxed into it.
    SDL_Window* sw = OurWindow();
    ASSERT_NE(sw, nullptr);
    SDL_Renderer* ren = SDL_GetRenderer(sw);
    ASSERT_NE(ren, nullptr);
    int ow = 0, oh = 0;
    // The size is asked of the renderer because the pixels are read back from its output, which
    // can differ from the window's size in screen units.
    SDL_GetRendererOutputSize(ren, &ow, &oh);
    ASSERT_GT(ow, 0);
    SDL_Surface* shown_px = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_ARGB8888, shown_px->pixels, shown_px->pitch), 0)
        << SDL_GetError();
    eng::Letterbox box = eng::Letterbox::Fit(ow, oh);
    int far = 0, n = 0;
    for (int y = 4; y < oh - 4; y += 5)
      for (int x = 4; x < ow - 4; x += 5) {
        // Undoes the letterbox: from the window pixel's centre to a share of the box, then to
        // canvas pixels. In a box 540 wide at x 0, window pixel 100 gives 100.5 / 540 * 1080 =
        // 201.
        float cx = (float(x) + 0.5f - box.x) / box.w * eng::kCanvasWidth;
        float cy = (float(y) + 0.5f - box.y) / box.h * eng::kCanvasHeight;
        // Skips the bars outside the canvas and an 8 pixel rim inside it. The rim also keeps small
        // footprints from reading past the screenshot's edges.
        if (cx < 8 || cy < 8 || cx >= eng::kCanvasWidth - 8 || cy >= eng::kCanvasHeight - 8) continue;
        // The canvas averaged over the window pixel's footprint.
        int fx = std::max(1, int(eng::kCanvasWidth / box.w)), fy = std::max(1, int(eng::kCanvasHeight / box.h));
        int sum[3] = {0, 0, 0};
        for (int j = 0; j < fy; ++j)
          for (int i = 0; i < fx; ++i) {
            uint32_t p = a.Rgb(int(cx) - fx / 2 + i, int(cy) - fy / 2 + j);
            // Shifts of 16, 8 and 0 take out red, green and blue in turn.
            for (int k = 0; k < 3; ++k) sum[k] += int((p >> (16 - 8 * k)) & 255);
          }
        // The pitch is in bytes and the index in 32-bit pixels, hence the division by 4.
        uint32_t q = static_cast<const uint32_t*>(shown_px->pixels)[y * (shown_px->pitch / 4) + x];
        int d = 0;
        // The worst of the three channels decides, so a wrong hue counts even when the other two
        // channels agree.
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(sum[k] / (fx * fy) - int((q >> (16 - 8 * k)) & 255)));
        ++n;
        far += d > 60;
      }
    SDL_FreeSurface(shown_px);
    // With only a few samples compared, the share allowed below would say little.
    ASSERT_GT(n, 1000);
    // The window's scaling need not equal a plain average, above all at sharp edges, so under one
    // sample in twenty may be off by more than 60: with 2000 samples, at most 99.
    EXPECT_LT(far, n / 20) << far << " of " << n << " window pixels are not the canvas";
  }
  eng::SetLogQuiet(false);
}

// A desktop window dragged to any shape: the canvas takes the window's shape
// at once, the anchored widgets move to its edges, and the frame fills it.
TEST(PresentWindow, AResizedWindowLaysTheSceneOutForItsShape) {
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  if (!driver || std::strcmp(driver, "offscreen") != 0) GTEST_SKIP() << "needs SDL_VIDEODRIVER=offscreen";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  eng::SetLogQuiet(true);
  test_support::TempDir tmp("zorbo_present_resize");
  ASSERT_FALSE(tmp.path().empty());
  std::string err, png = (fs::path(tmp.path()) / "shot.png").string();
  {
    eng::Engine e;
    BuildScene(e);
    eng::Node* foot = e.CreateNode("Foot", e.FindByName("Canvas"));
    // The canvas's foot is at y -960, half of 1920 below the middle, so -860 is 100 above it. That
    // distance has to hold for every shape.
    foot->SetLocalPosition({0, -860, 0});
    foot->Add<eng::Button>([](eng::Button& b) {
      b.size = {200, 150};
      // Ties the button to the bottom edge and leaves it centred across.
      b.anchor = {0, -1};
    });
    eng::Window::Options shown;
    shown.software = true;
    shown.vsync = false;
    auto win = eng::Window::Create(shown, &err);
    ASSERT_NE(win, nullptr) << err;
    SDL_Window* sw = OurWindow();
    ASSERT_NE(sw, nullptr);
    struct Shape {
      int w, h;
    } shapes[] = {{390, 844}, {600, 450}, {540, 960}};
    // One shape is narrower than the 9:16 canvas, one is wider than tall, and the last is exactly
    // 9:16, so the layout also has to come back from a changed one.
    for (const Shape& s : shapes) {
      SDL_SetWindowSize(sw, s.w, s.h);
      int ww = 0, wh = 0;
      // The size is read back because the system may not grant exactly what was asked for; what is
      // expected follows from the real size.
      SDL_GetWindowSize(sw, &ww, &wh);
      // The resize is taken in before the frame is drawn, and the checks on the screen and the
      // button come after both.
      win->PumpEvents(e);
      win->Draw(e);
      const eng::Screen want = eng::Screen::Fill(float(ww), float(wh));
      EXPECT_EQ(e.ui().screen(), want) << ww << "x" << wh;
      // 100 px from the screen's foot, as from the play area's.
      EXPECT_FLOAT_EQ(foot->Position().y, -want.height * 0.5f + 100) << ww << "x" << wh;
      // The same file is written again for each shape, so it is loaded before the next turn
      // replaces it.
      ASSERT_TRUE(win->SaveScreenshot(png, &err)) << err;
      Shot shot(png);
      ASSERT_NE(shot.s, nullptr);
      // The screenshot has the size of the laid-out canvas, not the window's own pixel size.
      EXPECT_EQ(shot.s->w, want.width);
      EXPECT_EQ(shot.s->h, want.height);
    }
  }
  eng::SetLogQuiet(false);
}
