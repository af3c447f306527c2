// Pictures decoded ahead on worker threads: which ones the next frame needs,
// that a prefetched picture draws exactly as one read at first use (for the
// blitter and for SDL textures), that a window coming to a new scene shows
// it once its pictures are in (and a screenshot always shows it), and that a
// large picture uploaded in strips is the texture a whole upload makes.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/draw/asset_dir.h"
#include "engine/draw/picture_loader.h"
#include "engine/draw/render.h"
#include "engine/draw/render_sdl.h"
#include "engine/ui/ui.h"
#include "engine/window.h"
#include "canvas_fixture.h"
#include "support/png_shot.h"
#include "support/temp_dir.h"

namespace {

using present_test::HasAsset;

// A software renderer that draws into a surface the test can read back. Creation can fail and
// leave either pointer null, which the destructor allows for. Copying is deleted because two
// owners would free the same surface twice.
struct Canvas {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, eng::kCanvasWidth, eng::kCanvasHeight, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
  // The renderer draws into the surface, so it has to go first.
  ~Canvas() {
    if (r) SDL_DestroyRenderer(r);
    if (s) SDL_FreeSurface(s);
  }
  Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // Call this after SDL_RenderPresent: SDL may hold draw commands back until then, and the surface
  // would lack them.
  std::vector<uint32_t> Pixels() const { return present_test::SurfacePixels(s); }
};

// The floor turned a little (sampled, not copied) and two canvas pictures.
void BuildScene(eng::Engine& e) {
  e.CreateNode("Camera")->Add<eng::Camera>([](eng::Camera& c) { c.viewHeight = 32; });
  eng::Node* floor = e.CreateNode("Floor");
  floor->SetLocalRotation(7);
  floor->Add<eng::SpriteRenderer>([](eng::SpriteRenderer& s) {
    s.sprite = {"arena/floor.png"};
    s.size = {20, 20};
  });
  eng::Node* canvas = e.CreateNode("Canvas");
  eng::Node* title = e.CreateNode("Title", canvas);
  title->SetLocalPosition({0, 500, 0});
  title->Add<eng::Image>([](eng::Image& i) {
    i.size = {960, 480};
    i.sprite = {"ui/title_en.png"};
  });
  eng::Node* button = e.CreateNode("Button", canvas);
  button->SetLocalPosition({0, -400, 0});
  button->Add<eng::Button>([](eng::Button& b) {
    b.size = {560, 170};
    b.sprite = {"ui/btn_pvp.png"};
  });
}

// Draws one frame of the scene with a fresh cache; prefetched or not.
std::vector<uint32_t> Frame(bool direct, bool prefetch) {
  eng::Engine e;
  BuildScene(e);
  if (prefetch) {
    // The picture loader's state is shared by the whole process, so the mode is set before the
    // prefetch and matches the way the renderer below will draw.
    eng::pictures::SetForBlitter(direct);
    eng::pictures::Prefetch(eng::pictures::ToDraw(e));
  }
  Canvas c;
  {
    // Passing the surface selects our blitter; null makes the same renderer go through SDL
    // textures.
    eng::SdlRenderer r(c.r, direct ? c.s : nullptr);
    r.DrawFrame(e);
    SDL_RenderPresent(c.r);
  }
  // Clears the shared loader and its mode, so that the next call's late frame really reads at
  // first use and doesn't find pictures left by this one.
  eng::pictures::Drop();
  eng::pictures::SetForBlitter(false);
  return c.Pixels();
}

}  // namespace

TEST(PresentPictures, TheNextFrameNeedsTheSpritesOfActiveDrawablesAndWidgets) {
  eng::Engine e;
  auto sprite = [&](const std::string& name, const std::string& path, eng::Node* parent = nullptr) {
    eng::Node* n = e.CreateNode(name, parent);
    return n->Add<eng::SpriteRenderer>([&](eng::SpriteRenderer& s) { s.sprite = {path}; });
  };
  sprite("Shown", "a.png");
  // Same path as the node before it; the expected list has it once.
  sprite("Twice", "a.png");
  sprite("Hidden", "b.png")->visible = false;
  sprite("Off", "c.png")->SetEnabled(false);
  eng::Node* panel = e.CreateNode("Panel");
  panel->Add<eng::Panel>([](eng::Panel& p) { p.sprite = {"d.png"}; });
  // Despite its name this node's parent is active, so e.png is expected.
  sprite("UnderInactive", "e.png", panel);
  eng::Node* closed = e.CreateNode("Closed");
  sprite("InClosed", "f.png", closed);
  // Only the parent is switched off. The child's own flags still say shown, so f.png drops out
  // only if the parents are looked at too.
  closed->SetActive(false);
  e.CreateNode("Img")->Add<eng::Image>([](eng::Image& i) { i.sprite = {"g.png"}; });
  e.CreateNode("Btn")->Add<eng::Button>([](eng::Button& b) { b.sprite = {"h.png"}; });
  e.CreateNode("Plain")->Add<eng::Image>();  // a plain colour: no picture
  // The comparison covers order and length as well: b.png is hidden, c.png disabled and f.png in a
  // closed branch, so five paths remain.
  EXPECT_EQ(eng::pictures::ToDraw(e), (std::vector<std::string>{"a.png", "d.png", "e.png", "g.png", "h.png"}));
}

TEST(PresentPictures, PrefetchedPicturesDrawAsPicturesReadAtFirstUse) {
  if (!HasAsset("arena/floor.png") || !HasAsset("ui/title_en.png")) GTEST_SKIP() << "no art in this asset set";
  for (bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "our blitter" : "SDL textures");
    // The late frame comes first and never calls Prefetch; the early one differs from it in that
    // step alone.
    std::vector<uint32_t> late = Frame(direct, false), early = Frame(direct, true);
    ASSERT_EQ(late.size(), early.size());
    // Compared inside EXPECT_TRUE so that a failure doesn't print whole frames of pixels.
    EXPECT_TRUE(late == early);
  }
}

TEST(PresentPictures, UnknownAndBrokenPaths) {
  // Starts as true so that the check below proves Take wrote false.
  bool prefetched = true;
  eng::pictures::Decoded d = eng::pictures::Take("never/asked.png", &prefetched);
  EXPECT_FALSE(prefetched);
  EXPECT_EQ(d.surface, nullptr);

  eng::SetLogQuiet(true);
  eng::pictures::Prefetch({"no/such/picture.png"});
  d = eng::pictures::Take("no/such/picture.png", &prefetched);
  // A failed decode still counts as prefetched: the flag says the path was asked for, and the null
  // surface and the error say how it went.
  EXPECT_TRUE(prefetched);
  EXPECT_EQ(d.surface, nullptr);
  EXPECT_EQ(d.pixels, nullptr);
  EXPECT_NE(d.error.find("no/such/picture.png"), std::string::npos) << d.error;  // the reader's own reason
  // A cache that takes a failed decode draws a placeholder, once.
  eng::pictures::Prefetch({"no/such/picture.png"});
  {
    Canvas c;
    eng::TextureCache cache(c.r, false);
    EXPECT_EQ(cache.Get("no/such/picture.png"), nullptr);
    // The failed picture counts as one load even though Get returned null.
    EXPECT_EQ(cache.Loads(), 1);
  }
  eng::SetLogQuiet(false);
  eng::pictures::Drop();
}

TEST(PresentPictures, LargePictureUploadedInStripsIsTheWholeUpload) {
  if (!HasAsset("arena/floor.png")) GTEST_SKIP() << "no art in this asset set";
  SDL_Surface* raw = IMG_Load(eng::AssetPath("arena/floor.png").c_str());
  ASSERT_NE(raw, nullptr);
  // An ARGB8888 picture would make the test pass without going through the strips.
  ASSERT_NE(raw->format->format, SDL_PIXELFORMAT_ARGB8888) << "the strips are for pictures in another format";
  // Two canvases, because an SDL texture can be drawn only by the renderer that made it.
  Canvas a, b;
  eng::TextureCache cache(a.r, false);
  const eng::LoadedImage* strips = cache.Get("arena/floor.png");
  ASSERT_NE(strips, nullptr);
  ASSERT_NE(strips->texture, nullptr);
  SDL_Texture* whole = SDL_CreateTextureFromSurface(b.r, raw);
  ASSERT_NE(whole, nullptr);
  // Set by hand so that both textures are blended in the same way and the upload is the only
  // difference.
  SDL_SetTextureBlendMode(whole, SDL_BLENDMODE_BLEND);
  for (Canvas* c : {&a, &b}) {
    // A background that is neither black nor white lets errors in the alpha show up in the blended
    // result.
    SDL_SetRenderDrawColor(c->r, 20, 24, 36, 255);
    SDL_RenderClear(c->r);
  }
  // Drawn at half size so that the picture is sampled and not just copied; a fault where two
  // strips meet would change the pixels there.
  SDL_Rect dst{0, 0, raw->w / 2, raw->h / 2};
  SDL_RenderCopy(a.r, strips->texture, nullptr, &dst);
  SDL_RenderCopy(b.r, whole, nullptr, &dst);
  SDL_RenderPresent(a.r);
  SDL_RenderPresent(b.r);
  EXPECT_TRUE(a.Pixels() == b.Pixels());
  // Has to come before b leaves scope, since destroying a renderer frees its textures too.
  SDL_DestroyTexture(whole);
  SDL_FreeSurface(raw);
}

TEST(PresentPictures, ANewScenesScreenshotShowsItWhileItsPicturesDecode) {
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  if (!driver || std::strcmp(driver, "offscreen") != 0) GTEST_SKIP() << "needs SDL_VIDEODRIVER=offscreen";
  if (!HasAsset("arena/floor.png") || !HasAsset("ui/title_en.png")) GTEST_SKIP() << "no art in this asset set";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  eng::Engine::RegisterScene("PicturesPlain", [](eng::Engine& e) {
    // The dark red fills the plain frame, so a screenshot that caught it instead of the art would
    // differ widely.
    e.CreateNode("Camera")->Add<eng::Camera>([](eng::Camera& c) { c.background = eng::Color{0.5f, 0, 0, 1}; });
  });
  eng::Engine::RegisterScene("PicturesArt", BuildScene);
  std::string err;
  test_support::TempDir tmp("zorbo_pictures");
  ASSERT_FALSE(tmp.path().empty());
  // This block destroys both windows and the engine before the loader is dropped and SDL's video
  // is shut down.
  const std::string& dir = tmp.path();
  {
    eng::Engine e;
    eng::Window::Options shown;
    shown.software = true;
    shown.vsync = false;
    auto win = eng::Window::Create(shown, &err);
    ASSERT_NE(win, nullptr) << err;
    // The hidden window is the reference: it never draws the plain scene, so it has no older frame
    // to show.
    eng::Window::Options hidden;
    hidden.visible = false;
    auto off = eng::Window::Create(hidden, &err);
    ASSERT_NE(off, nullptr) << err;
    ASSERT_TRUE(e.LoadSceneNow("PicturesPlain"));
    // Gives the visible window an older frame that it could go on showing after the scene changes.
    win->Draw(e);
    ASSERT_TRUE(e.LoadSceneNow("PicturesArt"));
    win->Draw(e);  // may keep the plain frame while the art decodes
    off->Draw(e);
    // Taken straight after the draw, with no wait for the decoding, which is the case under test.
    ASSERT_TRUE(win->SaveScreenshot(dir + "/pictures_window.png", &err)) << err;
    ASSERT_TRUE(off->SaveScreenshot(dir + "/pictures_offscreen.png", &err)) << err;
  }
  eng::pictures::Drop();
  test_support::Shot a(dir + "/pictures_window.png"), b(dir + "/pictures_offscreen.png");
  ASSERT_TRUE(a.s && b.s);
  // Counts the differing pixels so that a failure gives one number and not a message for each
  // pixel.
  int differ = 0;
  for (int y = 0; y < eng::kCanvasHeight; ++y)
    for (int x = 0; x < eng::kCanvasWidth; ++x) differ += a.Rgb(x, y) != b.Rgb(x, y);
  EXPECT_EQ(differ, 0) << "the screenshot is the new scene, not the frame still shown";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
