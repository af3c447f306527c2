// Drawing under the software renderer: radial fills, primitives in transformed
// spaces, placeholders, and whole frames (world order, visibility, widgets).
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "canvas_fixture.h"
#include "engine/core/engine.h"
#include "engine/draw/render.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"

using present_test::Rgb;
using present_test::SoftCanvas;

namespace {

// Rgb values are what is read back from the surface, 0 to 255; the eng::Color ones below are what
// the renderer is given, 0 to 1.
const Rgb kBlack{0, 0, 0};
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};
const eng::Color kRedC{1, 0, 0, 1};
const eng::Color kBlueC{0, 0, 1, 1};
const eng::Color kWhiteC{1, 1, 1, 1};

// Quadrant sample points of a 400x400 picture centred on the canvas origin.
struct Quadrants {
  bool topLeft, topRight, bottomLeft, bottomRight;
};

// Samples the middle of each quadrant, at 100 px from both axes, and one point above the picture.
// Hidden parts are expected black, so the caller must have cleared the canvas to black first.
void ExpectQuadrants(SoftCanvas& c, const Quadrants& q, Rgb on, const std::string& what) {
  auto want = [&](bool shown) { return shown ? on : kBlack; };
  EXPECT_EQ(c.At(-100, 100), want(q.topLeft)) << what << " top left";
  EXPECT_EQ(c.At(100, 100), want(q.topRight)) << what << " top right";
  EXPECT_EQ(c.At(-100, -100), want(q.bottomLeft)) << what << " bottom left";
  EXPECT_EQ(c.At(100, -100), want(q.bottomRight)) << what << " bottom right";
  // The picture ends 200 px above its centre, so anything drawn at 230 has spilled over.
  EXPECT_EQ(c.At(0, 230), kBlack) << what << " outside the picture";
}

}  // namespace

TEST(PresentRadial, ShowsTheShareCutClockwiseFromTheTop) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok()) << SDL_GetError();
  c.MakeTexture("test/red.png", {255, 0, 0, 255});
  struct Case {
    float fill;
    Quadrants q;
  };
  // The hidden share starts at the top and runs clockwise: what is left shows
  // from the end of the cut round to the top.
  const std::vector<Case> cases = {
      {0.0f, {false, false, false, false}},
      {0.25f, {true, false, false, false}},
      {0.5f, {true, false, true, false}},
      {0.75f, {true, false, true, true}},
      {1.0f, {true, true, true, true}},
  };
  for (bool textured : {true, false}) {
    for (const Case& k : cases) {
      c.r().Clear({0, 0, 0, 1});
      c.r().SetTransform({});
      eng::Sprite s{textured ? "test/red.png" : ""};
      // An empty sprite name draws the plain colour. With a texture the tint is white and leaves
      // its red as it is; without one the colour itself has to be red. Both ways must cut the same
      // share.
      c.r().ImageRadial(s, {0, 0}, {400, 400}, textured ? kWhiteC : kRedC, k.fill);
      ExpectQuadrants(c, k.q, kRed,
                      std::string(textured ? "picture" : "colour") + " fill " + std::to_string(k.fill));
    }
  }
}

TEST(PresentRadial, WedgeEdgeFollowsTheAngle) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  c.MakeTexture("test/red.png", {255, 0, 0, 255});
  c.r().Clear({0, 0, 0, 1});
  // An eighth: only the wedge from 315 degrees (clockwise from the top) to the top.
  c.r().ImageRadial({"test/red.png"}, {0, 0}, {400, 400}, kWhiteC, 0.125f);
  // The three points lie around the 45 degree wedge: one inside it, one before its start and one
  // past the top. A cut rounded to whole quadrants would fail here.
  EXPECT_EQ(c.At(-40, 150), kRed);    // about 345 degrees
  EXPECT_EQ(c.At(-150, 60), kBlack);  // about 292 degrees
  EXPECT_EQ(c.At(40, 150), kBlack);   // about 15 degrees
}

TEST(PresentRadial, TurnsWithTheTransform) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  c.MakeTexture("test/red.png", {255, 0, 0, 255});
  c.r().Clear({0, 0, 0, 1});
  c.r().SetTransform(eng::Affine::TRS({0, 0}, 180, {1, 1}));  // player 1's side
  c.r().ImageRadial({"test/red.png"}, {0, 0}, {400, 400}, kWhiteC, 0.25f);
  // Unturned, a fill of 0.25 leaves the top left quarter; half a turn carries it to the bottom
  // right.
  ExpectQuadrants(c, {false, false, false, true}, kRed, "turned quarter");
}

TEST(PresentDraw, ImagesTakeRotationAndNonUniformScale) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  c.MakeTexture("test/blue.png", {0, 0, 255, 255});
  c.r().Clear({0, 0, 0, 1});
  // 100x40 picture, x stretched twice, then turned a quarter: 40 wide, 200 tall.
  c.r().SetTransform(eng::Affine::TRS({200, 300}, 90, {2, 1}));
  c.r().Image({"test/blue.png"}, {0, 0}, {100, 40}, kWhiteC);
  // Scale comes before rotation: 100x40 becomes 200x40 and then stands upright, covering x 180 to
  // 220 and y 200 to 400. The other order would give 80 by 100, so 390 would miss and 225 would
  // hit.
  EXPECT_EQ(c.At(200, 300), kBlue);
  EXPECT_EQ(c.At(200, 390), kBlue);
  EXPECT_EQ(c.At(200, 410), kBlack);
  EXPECT_EQ(c.At(215, 300), kBlue);
  EXPECT_EQ(c.At(225, 300), kBlack);
}

TEST(PresentDraw, TintAndAlphaBlend) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  c.MakeTexture("test/white.png", {255, 255, 255, 255});
  c.r().Clear({0, 0, 0, 1});
  c.r().Image({"test/white.png"}, {0, 0}, {100, 100}, eng::Color{0, 1, 0, 0.5f});
  Rgb p = c.At(0, 0);
  EXPECT_EQ(p.r, 0);
  // Half of 255 over black is 127.5; the tolerance leaves room for either rounding. The tint's
  // zero red and blue must remove those channels of the white texture altogether.
  EXPECT_NEAR(p.g, 128, 2);
  EXPECT_EQ(p.b, 0);
}

TEST(PresentDraw, MissingPictureDrawsAPlaceholderOnce) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  eng::SetLogQuiet(true);
  c.r().Clear({0, 0, 0, 1});
  int before = c.r().textures().Loads();
  for (int i = 0; i < 3; ++i) c.r().Image({"no/such/picture.png"}, {0, 0}, {200, 200}, kWhiteC);
  eng::SetLogQuiet(false);
  // Three draws may add one load: the miss has to be remembered, or a missing picture would be
  // looked for again at every draw.
  EXPECT_EQ(c.r().textures().Loads() - before, 1);
  const Rgb magenta{255, 0, 255};
  EXPECT_EQ(c.At(0, 99), magenta);    // top edge
  EXPECT_EQ(c.At(-99, 0), magenta);   // left edge
  EXPECT_EQ(c.At(0, 0), magenta);     // the cross
  // The picture reaches 100 px from its centre and the cross runs along the diagonals, so (50, 20)
  // is clear of both.
  EXPECT_EQ(c.At(50, 20), kBlack);    // inside, off the lines
}

TEST(PresentDraw, ShapesInTheirSpace) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  c.r().Clear({0, 0, 0, 1});
  c.r().SetTransform(eng::Affine::TRS({0, 0}, 0, {60, 60}));  // world units at 60 px
  c.r().FillCircle({-5, 5}, 2, kRedC);
  c.r().Ring({5, 5}, 2, 0.5f, kBlueC);
  // An L: the notch at the top right stays empty (not a convex fan).
  const eng::Vec2 ell[6] = {{-7, -9}, {-3, -9}, {-3, -7}, {-5, -7}, {-5, -3}, {-7, -3}};
  c.r().FillPolygon(ell, 6, kRedC);
  c.r().Line({3, -5}, {8, -5}, 0.5f, kBlueC);

  EXPECT_EQ(c.At(-300, 300), kRed);
  // The circle's radius of 2 units is 120 px, so 130 px from its centre is just outside.
  EXPECT_EQ(c.At(-300 + 130, 300), kBlack);
  EXPECT_EQ(c.At(300 + 120, 300), kBlue);  // on the ring
  EXPECT_EQ(c.At(300, 300), kBlack);       // inside the ring
  EXPECT_EQ(c.At(-6 * 60, -8 * 60), kRed);
  EXPECT_EQ(c.At(-4 * 60, -4 * 60), kBlack);  // the notch
  EXPECT_EQ(c.At(-6 * 60, -4 * 60), kRed);
  EXPECT_EQ(c.At(5 * 60, -5 * 60), kBlue);
  // The line is 0.5 units thick, 15 px to each side, so 30 px above its middle is background.
  EXPECT_EQ(c.At(5 * 60, -5 * 60 + 30), kBlack);
}

// ---------------------------------------------------------------- frames

namespace {

// A node that paints a square of 2 by 2 units centred on itself, in its own space. Under the test
// camera that is 120 px a side, 60 px each way from the node.
eng::Node* Square(eng::Engine& e, const std::string& name, eng::Vec3 pos, int order, eng::Color col) {
  eng::Node* n = e.CreateNode(name);
  n->SetLocalPosition(pos);
  n->Add<eng::ShapeRenderer>([order, col](eng::ShapeRenderer& s) {
    s.order = order;
    s.paint = [col](eng::Renderer& r, const eng::Node&) { r.FillRect({0, 0}, {2, 2}, col); };
  });
  return n;
}

eng::Node* AddCamera(eng::Engine& e) {
  eng::Node* cam = e.CreateNode("Camera");
  cam->Add<eng::Camera>([](eng::Camera& c) {
    // The canvas is 1920 px high, and 1920 / 32 = 60. The sample points below are world positions
    // times 60: (1, 1) is read at (60, 60).
    c.viewHeight = 32;  // 60 px per unit
    c.background = eng::Color{0, 0, 0, 1};
  });
  return cam;
}

}  // namespace

TEST(PresentFrame, WorldDrawnByOrderThenTreeOrder) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  eng::Engine e;
  AddCamera(e);
  // The pair at (1, 1) is created against its order values, so tree order alone would leave blue
  // on top. The pair at (-3, -3) shares one order, so only the tree can decide.
  Square(e, "HighFirst", {1, 1, 0}, 5, kRedC);
  Square(e, "LowLater", {1, 1, 0}, 1, kBlueC);
  Square(e, "SameA", {-3, -3, 0}, 0, kRedC);
  Square(e, "SameB", {-3, -3, 0}, 0, kBlueC);
  c.r().DrawFrame(e);
  EXPECT_EQ(c.At(60, 60), kRed) << "higher order on top whatever the tree says";
  EXPECT_EQ(c.At(-180, -180), kBlue) << "equal order: later in the tree on top";
}

TEST(PresentFrame, SkipsHiddenInactiveAndDestroyed) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  eng::Engine e;
  AddCamera(e);
  eng::Node* hidden = Square(e, "Hidden", {-4, 0, 0}, 0, kRedC);
  hidden->Get<eng::ShapeRenderer>()->visible = false;
  eng::Node* parent = e.CreateNode("Off");
  // The square itself stays active; it must vanish because its parent is switched off.
  Square(e, "UnderOff", {0, 0, 0}, 0, kRedC)->SetParent(parent, false);
  parent->SetActive(false);
  eng::Node* gone = Square(e, "Gone", {4, 0, 0}, 0, kRedC);
  // The frame is drawn with no RunFrame in between, so a destroyed node has to be left out from
  // this moment on.
  e.Destroy(gone);
  eng::Node* off = Square(e, "Disabled", {0, 4, 0}, 0, kRedC);
  off->Get<eng::ShapeRenderer>()->SetEnabled(false);
  Square(e, "Shown", {0, -4, 0}, 0, kBlueC);
  c.r().DrawFrame(e);
  EXPECT_EQ(c.At(-240, 0), kBlack);
  EXPECT_EQ(c.At(0, 0), kBlack);
  EXPECT_EQ(c.At(240, 0), kBlack);
  EXPECT_EQ(c.At(0, 240), kBlack);
  // The one square that may show proves that the frame was drawn at all. The squares stand 240 px
  // from the origin and are 120 px wide, so none covers another's sample point.
  EXPECT_EQ(c.At(0, -240), kBlue);
}

TEST(PresentFrame, SpriteRendererPivotScaleAndCamera) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  c.MakeTexture("test/red.png", {255, 0, 0, 255});
  eng::Engine e;
  eng::Node* cam = AddCamera(e);
  cam->Get<eng::Camera>()->center = {2, 0};  // the world slides left by 2 units
  cam->Get<eng::Camera>()->background = eng::Color{0, 0, 1, 1};
  eng::Node* n = e.CreateNode("Sprite");
  n->SetLocalPosition({2, 0, 0});
  n->SetLocalScale({2, 1, 1});
  n->Add<eng::SpriteRenderer>([](eng::SpriteRenderer& s) {
    s.sprite = {"test/red.png"};
    s.size = {1, 2};
    s.pivot = {0, 0};  // bottom left at the node
  });
  c.r().DrawFrame(e);
  // Covers world x 2..4, y 0..2 = canvas x 0..120, y 0..120.
  EXPECT_EQ(c.At(10, 10), kRed);
  // Without the node's x scale of 2 the sprite would end at 60 and miss this point. With the pivot
  // at its centre it would reach left of the node and turn the next point red.
  EXPECT_EQ(c.At(110, 110), kRed);
  EXPECT_EQ(c.At(-10, 10), kBlue);
  EXPECT_EQ(c.At(130, 10), kBlue);
  EXPECT_EQ(c.At(10, -10), kBlue);
}

TEST(PresentFrame, WidgetsDrawInTreeOrderWithSiblingOrder) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  eng::Engine e;
  AddCamera(e);
  eng::Node* root = e.CreateNode("Canvas");
  root->Add<eng::Panel>([](eng::Panel& p) { p.size = {1080, 1920}; });
  // Adds a coloured panel under `parent`, placed relative to it. `order` ranks it among its
  // siblings.
  auto panel = [&](const std::string& name, eng::Node* parent, eng::Vec2 pos, eng::Vec2 size,
                   eng::Color col, int order) {
    eng::Node* n = e.CreateNode(name, parent);
    n->SetLocalPosition({pos.x, pos.y, 0});
    n->Add<eng::Panel>([=](eng::Panel& p) {
      p.size = size;
      p.color = col;
      p.order = order;
    });
    return n;
  };
  panel("Front", root, {0, 0}, {200, 200}, kRedC, 10);   // created first, drawn last
  panel("Back", root, {0, 0}, {300, 300}, kBlueC, 0);
  eng::Node* parent = panel("Parent", root, {300, 500}, {200, 200}, kBlueC, 0);
  panel("Child", parent, {0, 0}, {100, 100}, kRedC, -5);  // children over parents, whatever the order
  eng::Node* hidden = panel("Hidden", root, {-300, 500}, {100, 100}, kRedC, 0);
  hidden->SetActive(false);
  c.r().DrawFrame(e);
  EXPECT_EQ(c.At(0, 0), kRed);
  // 120 px from the centre is past Front's edge at 100 and still within Back's at 150, so both
  // panels are seen to be drawn. In the same way 380 is past the child's edge at 350 and inside
  // the parent's at 400.
  EXPECT_EQ(c.At(120, 0), kBlue);
  EXPECT_EQ(c.At(300, 500), kRed);
  EXPECT_EQ(c.At(380, 500), kBlue);
  EXPECT_EQ(c.At(-300, 500), kBlack);
}

TEST(PresentFrame, DisabledButtonLooksGreyedAndRadialWidgetsFill) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  eng::Engine e;
  AddCamera(e);
  auto button = [&](const std::string& name, float x, bool on) {
    eng::Node* n = e.CreateNode(name);
    n->SetLocalPosition({x, 0, 0});
    n->Add<eng::Button>([on](eng::Button& b) {
      b.size = {300, 200};
      b.color = eng::Color{0.2f, 0.8f, 0.4f, 1};
      b.interactable = on;
    });
  };
  button("On", -300, true);
  button("Off", 300, false);
  eng::Node* dial = e.CreateNode("Dial");
  dial->SetLocalPosition({0, -600, 0});
  auto* im = dial->Add<eng::Image>([](eng::Image& i) {
    i.size = {400, 400};
    i.color = kRedC;
    i.fillMethod = eng::Image::Fill::Radial;
  });
  // Half a fill hides the right side and leaves the left, which the two points in the dial's upper
  // half tell apart.
  im->SetFill(0.5f);
  c.r().DrawFrame(e);
  Rgb on = c.At(-300, 0), off = c.At(300, 0);
  // The button's colour times 255: 0.2, 0.8 and 0.4 give 51, 204 and 102. The disabled one has to
  // be clearly darker, green below 204 / 2 + 10 = 112, but not black.
  EXPECT_EQ(on, (Rgb{51, 204, 102}));
  EXPECT_LT(off.g, on.g / 2 + 10) << off;
  EXPECT_GT(off.g, 0) << off;
  EXPECT_EQ(c.At(-100, -600 + 100), kRed);
  EXPECT_EQ(c.At(100, -600 + 100), kBlack);
}

TEST(PresentDraw, LargeTurnedPicturesDrawWhole) {
  // A big texture turned and drawn large: SDL's software triangle blitter
  // overflows on such triangles unless they are cut smaller first.
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  c.MakeTexture("test/big.png", {255, 0, 0, 255}, 2048, 2048);
  c.MakeTexture("test/small.png", {0, 0, 255, 255}, 256, 256);
  c.r().Clear({0, 0, 0, 1});
  c.r().SetTransform(eng::Affine::TRS({0, 0}, 30, {1, 1}));
  c.r().Image({"test/big.png"}, {0, 0}, {1800, 1800}, kWhiteC);
  EXPECT_EQ(c.At(0, 0), kRed);
  EXPECT_EQ(c.At(500, 500), kRed);
  EXPECT_EQ(c.At(-500, -700), kRed);
  c.r().SetTransform(eng::Affine::TRS({0, 0}, 10, {1, 1}));
  c.r().Image({"test/small.png"}, {0, 0}, {3000, 3000}, kWhiteC);
  // The small picture at 3000 px covers the whole canvas even when turned, so a point near the
  // canvas corner must be blue. It is also the background for the radial picture that follows.
  EXPECT_EQ(c.At(530, 950), kBlue);
  c.r().ImageRadial({"test/big.png"}, {0, 0}, {1800, 1800}, kWhiteC, 0.6f);
  EXPECT_EQ(c.At(-300, 100), kRed);
  // A fill of 0.6 hides the first 144 degrees clockwise from the top. This point is inside that
  // share, also with the 10 degree turn, so the blue below shows through; its mirror point on the
  // left stays red.
  EXPECT_EQ(c.At(300, 100), kBlue);
}

TEST(PresentDraw, PalettePicturesKeepColoursAndTransparency) {
  for (bool direct : {true, false}) {
    SoftCanvas c(direct);
    ASSERT_TRUE(c.ok());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 1, 8, SDL_PIXELFORMAT_INDEX8);
    ASSERT_NE(s, nullptr);
    const SDL_Color cols[3] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}};
    // Three palette entries for four pixels; the first colour is used at both ends. Stretched to
    // 400 px each pixel is 100 wide, which puts the pixel centres at -150, -50, 50 and 150.
    SDL_SetPaletteColors(s->format->palette, cols, 0, 3);
    SDL_SetColorKey(s, SDL_TRUE, 2);  // green is the see-through index
    auto* px = static_cast<uint8_t*>(s->pixels);
    px[0] = 0;
    px[1] = 1;
    px[2] = 2;
    px[3] = 0;
    c.r().textures().Adopt("test/palette.png", s);
    SDL_FreeSurface(s);
    c.r().Clear({0, 0, 0, 1});
    c.r().Image({"test/palette.png"}, {0, 0}, {400, 100}, kWhiteC);
    std::string mode = direct ? "direct" : "sdl";
    EXPECT_EQ(c.At(-150, 0), kRed) << mode;
    EXPECT_EQ(c.At(-50, 0), kBlue) << mode;
    EXPECT_EQ(c.At(50, 0), kBlack) << mode << ": the colour key shows what lies below";
    EXPECT_EQ(c.At(150, 0), kRed) << mode;
  }
}

TEST(PresentDraw, BothDrawingPathsAgree) {
  // The offscreen canvas blits pictures itself; a window goes through SDL.
  // The same calls must give the same picture, edges aside.
  SoftCanvas a(true), b(false);
  ASSERT_TRUE(a.ok() && b.ok());
  for (SoftCanvas* c : {&a, &b}) {
    c->MakeTexture("test/red.png", {255, 0, 0, 255});
    // An alpha below 255 makes the two paths agree on blending as well as on position; the tints
    // below add further alpha and colour factors.
    c->MakeTexture("test/blue.png", {0, 0, 255, 160});
    c->r().Clear({0, 0, 0, 1});
    c->r().SetTransform(eng::Affine::TRS({-200, 300}, 33, {1.5f, 0.8f}));
    c->r().Image({"test/red.png"}, {0, 0}, {200, 120}, eng::Color{1, 1, 1, 0.8f});
    c->r().SetTransform(eng::Affine::TRS({150, -200}, 180, {1, 1}));
    c->r().Image({"test/blue.png"}, {10, 0}, {300, 300}, eng::Color{0.5f, 1, 1, 1});
    c->r().SetTransform({});
    c->r().ImageRadial({"test/red.png"}, {0, -600}, {300, 300}, kWhiteC, 0.3f);
  }
  int differ = 0, n = 0;
  // 201 rows of 116 points, 23316 samples, of which fewer than 233 may differ. A sample differs
  // when any channel is off by more than 3 levels, so small rounding differences do not count.
  for (float y = -900; y <= 900; y += 9)
    for (float x = -520; x <= 520; x += 9, ++n) {
      Rgb p = a.At(x, y), q = b.At(x, y);
      if (std::abs(p.r - q.r) > 3 || std::abs(p.g - q.g) > 3 || std::abs(p.b - q.b) > 3) ++differ;
    }
  EXPECT_LT(differ, n / 100) << differ << " of " << n << " samples differ";
}

TEST(PresentDraw, BigPicturesDrawnSmallKeepTheirLayout) {
  // Drawn at an eighth of its size, the picture is sampled from a smaller copy.
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Rect left{0, 0, 256, 512}, right{256, 0, 256, 512}, hole{0, 0, 64, 64};
  SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  // The cleared pixels are black as well as see-through. A smaller copy that averaged colours
  // without weighing them by alpha would mix that black into the red around the corner.
  SDL_FillRect(s, &hole, SDL_MapRGBA(s->format, 0, 0, 0, 0));  // see-through top-left corner
  c.r().textures().Adopt("test/halves.png", s);
  SDL_FreeSurface(s);
  c.r().Clear({0, 0, 0, 1});
  c.r().Image({"test/halves.png"}, {0, 0}, {64, 64}, kWhiteC);
  EXPECT_EQ(c.At(-16, -16), kRed);
  EXPECT_EQ(c.At(16, 16), kBlue);
  // At an eighth of the size the hole is 8 px wide, x -32 to -24 and y 24 to 32, and this point
  // lies within it.
  EXPECT_EQ(c.At(-30, 30), kBlack);
  EXPECT_EQ(c.At(-16, 20), kRed) << "no dark fringe next to the see-through corner";
}

TEST(PresentDraw, DegenerateAndHugeTransformsDoNotBreakDrawing) {
  for (bool direct : {true, false}) {
    SoftCanvas c(direct);
    ASSERT_TRUE(c.ok());
    c.MakeTexture("test/red.png", {255, 0, 0, 255});
    c.r().Clear({0, 0, 0, 1});
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const eng::Affine cases[] = {
        eng::Affine::TRS({0, 0}, 0, {0, 0}),        // scaled to nothing
        eng::Affine::TRS({0, 0}, 30, {1e-9f, 1}),   // edge-on
        eng::Affine::TRS({1e30f, 0}, 0, {1, 1}),    // far away
        eng::Affine::TRS({0, 0}, 10, {1e20f, 1e20f}),
        eng::Affine::TRS({0, 0}, 10, {5e3f, 5e3f}),  // huge but still a number of pixels
        eng::Affine{nan, 0, 0, 1, 0, 0},
        eng::Affine{1, 0, 0, 1, inf, 0},
    };
    // Nothing is checked while these draw: the calls have to come back without a crash or a hang,
    // and the check after the loop shows that the renderer is still usable. The text and both
    // shapes take other routes than the picture.
    for (const eng::Affine& a : cases) {
      c.r().SetTransform(a);
      c.r().Image({"test/red.png"}, {0, 0}, {100, 100}, kWhiteC);
      c.r().ImageRadial({"test/red.png"}, {0, 0}, {100, 100}, kWhiteC, 0.4f);
      c.r().FillRect({0, 0}, {100, 100}, kBlueC);
      c.r().FillCircle({0, 0}, 50, kBlueC);
      c.r().Text("x", {0, 0}, 100, 40, kWhiteC, 0, false);
    }
    c.r().SetTransform({});
    // Clears whatever the huge cases left on the canvas, so the red read below must come from the
    // last picture.
    c.r().Clear({0, 0, 0, 1});
    c.r().Image({"test/red.png"}, {0, 0}, {100, 100}, kWhiteC);
    EXPECT_EQ(c.At(0, 0), kRed) << (direct ? "direct" : "sdl") << ": still drawing afterwards";
  }
}

TEST(PresentDraw, ShapesAgreeOnBothDrawingPaths) {
  // Plain-colour shapes are filled by our own triangle filler on the direct
  // canvas and by SDL's otherwise: same picture, edges aside, and a
  // see-through mesh blends each pixel once (no seams along shared edges).
  struct Case {
    const char* what;
    // Takes the renderer as an argument so that the very same calls run on both canvases.
    std::function<void(eng::SdlRenderer&)> draw;
  };
  // Both are see-through on purpose: a pixel blended twice comes out stronger than one blended
  // once, so a seam or an overlap shows up as a difference.
  const eng::Color halfRed{1, 0, 0, 0.5f}, halfBlue{0, 0.4f, 1, 0.6f};
  const std::vector<Case> cases = {
      {"circle", [&](eng::SdlRenderer& r) { r.FillCircle({100, 200}, 300, halfRed); }},
      {"ring", [&](eng::SdlRenderer& r) { r.Ring({0, 0}, 500, 60, halfBlue); }},
      {"turned rounded rect",
       [&](eng::SdlRenderer& r) {
         r.SetTransform(eng::Affine::TRS({-100, -300}, 25, {1.5f, 1}));
         r.FillRoundedRect({0, 0}, {400, 250}, 40, halfRed);
       }},
      {"line and polygon",
       [&](eng::SdlRenderer& r) {
         r.Line({-500, -900}, {500, 800}, 30, kBlueC);
         const eng::Vec2 ell[6] = {{-420, -540}, {-180, -540}, {-180, -420}, {-300, -420}, {-300, -180}, {-420, -180}};
         r.FillPolygon(ell, 6, halfBlue);
       }},
      {"colour wedge", [&](eng::SdlRenderer& r) { r.ImageRadial({}, {0, 300}, {600, 600}, halfRed, 0.65f); }},
  };
  for (const Case& k : cases) {
    SoftCanvas a(true), b(false);
    ASSERT_TRUE(a.ok() && b.ok());
    for (SoftCanvas* c : {&a, &b}) {
      // A case may leave its own transform behind, so each starts from the plain one. It is set
      // before Clear and before the case's own calls.
      c->r().SetTransform({});
      c->r().Clear({0.1f, 0.2f, 0.1f, 1});
      k.draw(c->r());
    }
    int differ = 0, n = 0, inked = 0;
    for (float y = -950; y <= 950; y += 7)
      for (float x = -535; x <= 535; x += 7, ++n) {
        Rgb p = a.At(x, y), q = b.At(x, y);
        if (std::abs(p.r - q.r) > 3 || std::abs(p.g - q.g) > 3 || std::abs(p.b - q.b) > 3) ++differ;
        // The background set above, 0.1, 0.2 and 0.1 times 255, rounds to 26, 51 and 26. Any other
        // colour counts as drawn on.
        if (!(p == Rgb{26, 51, 26})) ++inked;
      }
    // Two empty canvases would agree perfectly, so at least a fiftieth of the 41616 samples must
    // be inked before the comparison means anything.
    EXPECT_GT(inked, n / 50) << k.what << ": something was drawn";
    EXPECT_LT(differ, n / 200) << k.what << ": " << differ << " of " << n << " samples differ";
  }
}

TEST(PresentDraw, PictureDrawnAgainInPlaceLooksTheSame) {
  // A large picture drawn where it was last time is copied from texels kept
  // then; every draw must still match a fresh canvas's, over any background.
  auto picture = [](SoftCanvas& c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 300, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) {
        int d2 = (x - 150) * (x - 150) + (y - 150) * (y - 150);
        // Compares squared distances, so no root is needed: opaque within 100 texels of the
        // centre, alpha 120 out to 140, and nothing beyond. Opaque, blended and skipped pixels
        // therefore all occur in one picture.
        uint32_t a = d2 < 100 * 100 ? 255 : d2 < 140 * 140 ? 120 : 0;  // opaque disc, see-through ring
        // Packed as ARGB. Red follows x and green follows y, so a copy shifted by even one texel
        // changes colour. The row step is the pitch in pixels, which may be more than the width.
        px[y * (s->pitch / 4) + x] = a << 24 | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | 90;
      }
    c.r().textures().Adopt("test/disc.png", s);
    SDL_FreeSurface(s);
  };
  struct Step {
    eng::Vec2 at;
    eng::Color background;
  };
  // The move to 10.5 is a quarter of a pixel: texels kept for 10.25 must not be used there. The
  // steps after it return to 10.25, so what was kept in between must not be used for that place
  // either.
  const std::vector<Step> steps = {
      {{10.25f, -3.5f}, {0, 0, 0, 1}},     {{10.25f, -3.5f}, {0, 0, 0, 1}},  // kept the second time
      {{10.25f, -3.5f}, {0.8f, 0.2f, 0.1f, 1}},                             // copied over another background
      {{10.5f, -3.5f}, {0, 0, 0, 1}},      {{10.25f, -3.5f}, {0, 0.5f, 1, 1}},
      {{10.25f, -3.5f}, {0, 0.5f, 1, 1}},
  };
  // This canvas lives through all the steps and can build up kept texels; the fresh one is made
  // anew for each step and has nothing to reuse.
  SoftCanvas kept;
  ASSERT_TRUE(kept.ok());
  picture(kept);
  for (size_t i = 0; i < steps.size(); ++i) {
    SoftCanvas fresh;
    ASSERT_TRUE(fresh.ok());
    picture(fresh);
    for (SoftCanvas* c : {&kept, &fresh}) {
      c->r().SetTransform({});
      c->r().Clear(steps[i].background);
      c->r().Image({"test/disc.png"}, steps[i].at, {700, 700}, kWhiteC);
    }
    int differ = 0;
    // Reads every pixel in a square a little larger than the picture, which spans about -340 to
    // 360 across and -353 to 346 up. The match must be exact, with no tolerance for edges.
    for (float y = -360; y <= 360; y += 1)
      for (float x = -350; x <= 370; x += 1) differ += !(kept.At(x, y) == fresh.At(x, y));
    EXPECT_EQ(differ, 0) << "draw " << i;
  }
}
