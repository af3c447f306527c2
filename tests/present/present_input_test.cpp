// SDL events through our input mapping into the UI pointers and keys: the
// letterbox, several pointers on several buttons, sliding off, focus loss.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_sdl.h"
#include "engine/ui/ui.h"

namespace {

// A 540x960 window shows the canvas at half size with no bars.
constexpr int kWinW = 540, kWinH = 960;

struct Counts {
  int enter = 0, exit = 0, click = 0;
};

// The callbacks hold k by reference, so the counts must stay alive for as long as events are sent.
// The button reaches 150 units to each side of pos: at (-300, -600) it covers x from -450 to -150,
// clear of one placed at x 300.
eng::Button* MakeButton(eng::Engine& e, const std::string& name, eng::Vec2 pos, Counts& k) {
  eng::Node* n = e.CreateNode(name);
  n->SetLocalPosition({pos.x, pos.y, 0});
  return n->Add<eng::Button>([&k](eng::Button& b) {
    b.size = {300, 300};
    b.onPointerEnter = [&k] { ++k.enter; };
    b.onPointerExit = [&k] { ++k.exit; };
    b.onClick = [&k] { ++k.click; };
  });
}

// Window coordinates of a canvas point in the 540x960 window.
float WinX(float cx) { return (cx + 540) * 0.5f; }
// Canvas y grows upwards and window y downwards, hence the subtraction: canvas 960 is window row 0
// and canvas -600 is row 780.
float WinY(float cy) { return (960 - cy) * 0.5f; }

// SDL_Event is a union, so the position has to go into the member that matches the type: motion
// for moves, button for presses and lifts. A which of 0 stands for a real mouse; the touch test
// passes another value.
SDL_Event Mouse(uint32_t type, float cx, float cy, uint32_t which = 0) {
  SDL_Event ev{};
  ev.type = type;
  if (type == SDL_MOUSEMOTION) {
    ev.motion.which = which;
    ev.motion.x = int(WinX(cx));
    ev.motion.y = int(WinY(cy));
  } else {
    ev.button.which = which;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = int(WinX(cx));
    ev.button.y = int(WinY(cy));
  }
  return ev;
}

// SDL gives touch positions as fractions of the window, not pixels. Canvas (300, -600) is window
// (420, 780), sent as about 0.778 and 0.8125.
SDL_Event Finger(uint32_t type, int64_t finger, float cx, float cy) {
  SDL_Event ev{};
  ev.type = type;
  ev.tfinger.fingerId = finger;
  ev.tfinger.x = WinX(cx) / kWinW;
  ev.tfinger.y = WinY(cy) / kWinH;
  return ev;
}

// The rest of the event stays zero, so this is a first press or a release and not an auto-repeat
// unless the caller sets that field.
SDL_Event Key(uint32_t type, SDL_Keycode k) {
  SDL_Event ev{};
  ev.type = type;
  ev.key.keysym.sym = k;
  return ev;
}

// One SdlInput serves a whole test because a lift has to find the press that came before it. A
// test that needs untouched key or pointer state makes a new Rig.
struct Rig {
  eng::Engine e;
  eng::SdlInput in;
  eng::Letterbox box = eng::Letterbox::Fit(kWinW, kWinH);
  void Send(const SDL_Event& ev) { in.Handle(ev, e, box, kWinW, kWinH); }
};

}  // namespace

TEST(PresentInput, LetterboxMapsWindowPointsToTheCanvas) {
  struct Case {
    int w, h;
    float wx, wy;
    eng::Vec2 canvas;
  };
  // Worked for the pillarbox: 1080x960 fits the canvas at half size, 540 wide, which leaves (1080
  // - 540) / 2 = 270 on each side. Window x 270 is therefore the canvas's left edge, -540.
  const std::vector<Case> cases = {
      {540, 960, 270, 480, {0, 0}},         // centre
      {540, 960, 0, 0, {-540, 960}},        // top left corner
      {540, 960, 540, 960, {540, -960}},    // bottom right corner
      {1080, 960, 270, 480, {-540, 0}},     // pillarbox: bars of 270 on each side
      {540, 1920, 270, 480, {0, 960}},      // letterbox: bars of 480 above and below
      {1080, 1920, 810, 1440, {270, -480}}, // full size
  };
  for (const Case& k : cases) {
    eng::Vec2 p = eng::Letterbox::Fit(k.w, k.h).ToCanvas(k.wx, k.wy);
    EXPECT_NEAR(p.x, k.canvas.x, 0.01f) << k.w << "x" << k.h;
    EXPECT_NEAR(p.y, k.canvas.y, 0.01f) << k.w << "x" << k.h;
  }
}

TEST(PresentInput, TwoPointersOnTwoButtonsAndOneSlidesOff) {
  Rig r;
  Counts left, right;
  eng::Button* l = MakeButton(r.e, "Left", {-300, -600}, left);
  eng::Button* rt = MakeButton(r.e, "Right", {300, -600}, right);

  r.Send(Mouse(SDL_MOUSEBUTTONDOWN, -300, -600));      // pointer 0 on Left
  r.Send(Finger(SDL_FINGERDOWN, 77, 300, -600));       // pointer 100 on Right
  EXPECT_EQ(left.enter, 1);
  EXPECT_EQ(right.enter, 1);
  EXPECT_EQ(l->PointersInside(), 1);
  EXPECT_EQ(rt->PointersInside(), 1);
  EXPECT_EQ(r.e.ui().ActivePointers(), 2);

  // 20 units from the button's centre on both axes, well within its 150.
  r.Send(Finger(SDL_FINGERMOTION, 77, 320, -580));     // still inside
  EXPECT_EQ(right.exit, 0);
  // Right covers y from -750 to -450, so the canvas centre is outside it.
  r.Send(Finger(SDL_FINGERMOTION, 77, 0, 0));          // slides off
  EXPECT_EQ(right.exit, 1);
  EXPECT_EQ(rt->PointersInside(), 0);
  EXPECT_EQ(left.exit, 0) << "the other pointer is untouched";
  EXPECT_EQ(l->PointersInside(), 1);

  // The exit was already counted when the finger slid off, so the lift must not add a second one.
  r.Send(Finger(SDL_FINGERUP, 77, 0, 0));              // lifted off the button: no click
  EXPECT_EQ(right.click, 0);
  EXPECT_EQ(right.exit, 1);
  // A small move inside the button must not cost the click.
  r.Send(Mouse(SDL_MOUSEMOTION, -290, -610));
  r.Send(Mouse(SDL_MOUSEBUTTONUP, -290, -610));        // lifted inside: a click
  // A lift inside the button ends the pointer's stay, so it counts as an exit as well as a click.
  EXPECT_EQ(left.exit, 1);
  EXPECT_EQ(left.click, 1);
  EXPECT_EQ(r.e.ui().ActivePointers(), 0);
}

TEST(PresentInput, TwoFingersOnOneButtonCountBoth) {
  Rig r;
  Counts k;
  eng::Button* b = MakeButton(r.e, "Hook", {0, 0}, k);
  // SDL finger ids are arbitrary numbers, so 5, 9 and 11 must be mapped to pointers of their own
  // and not used as indices.
  r.Send(Finger(SDL_FINGERDOWN, 5, -50, 0));
  r.Send(Finger(SDL_FINGERDOWN, 9, 50, 0));
  EXPECT_EQ(b->PointersInside(), 2);
  EXPECT_EQ(k.enter, 2);
  r.Send(Finger(SDL_FINGERUP, 5, -50, 0));
  EXPECT_EQ(b->PointersInside(), 1);
  // The freed finger index is used again: the new touch must not collide with
  // the one still held.
  r.Send(Finger(SDL_FINGERDOWN, 11, 0, 0));
  EXPECT_EQ(b->PointersInside(), 2);
  r.Send(Finger(SDL_FINGERUP, 9, 50, 0));
  r.Send(Finger(SDL_FINGERUP, 11, 0, 0));
  EXPECT_EQ(b->PointersInside(), 0);
  // Three touches in all, fingers 5, 9 and 11, each with its own exit and click.
  EXPECT_EQ(k.exit, 3);
  EXPECT_EQ(k.click, 3);
}

TEST(PresentInput, MouseEventsMadeFromTouchesAreNotASecondPointer) {
  Rig r;
  Counts k;
  MakeButton(r.e, "Only", {0, 0}, k);
  r.Send(Finger(SDL_FINGERDOWN, 1, 0, 0));
  // SDL can send a mouse event for a touch as well, marked with SDL_TOUCH_MOUSEID. Were it taken
  // for a real mouse, one tap would enter and click twice.
  r.Send(Mouse(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_TOUCH_MOUSEID));
  EXPECT_EQ(k.enter, 1);
  EXPECT_EQ(r.e.ui().ActivePointers(), 1);
  r.Send(Mouse(SDL_MOUSEBUTTONUP, 0, 0, SDL_TOUCH_MOUSEID));
  r.Send(Finger(SDL_FINGERUP, 1, 0, 0));
  EXPECT_EQ(k.click, 1);
}

TEST(PresentInput, FocusLossLiftsPointersAndKeysWithoutClicks) {
  Rig r;
  Counts k;
  eng::Button* b = MakeButton(r.e, "Held", {0, 0}, k);
  r.Send(Mouse(SDL_MOUSEBUTTONDOWN, 0, 0));
  r.Send(Finger(SDL_FINGERDOWN, 3, 10, 10));
  r.Send(Key(SDL_KEYDOWN, SDLK_LEFT));
  EXPECT_TRUE(r.e.input().GetKey("Left"));

  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // After focus loss the window may never see the matching lifts, so whatever is held has to be
  // let go here or it would stay down.
  r.Send(ev);
  EXPECT_EQ(b->PointersInside(), 0);
  // One exit for the mouse and one for the finger.
  EXPECT_EQ(k.exit, 2);
  EXPECT_EQ(r.e.ui().ActivePointers(), 0);
  EXPECT_FALSE(r.e.input().GetKey("Left"));

  // Lifts that arrive afterwards are stale and change nothing.
  r.Send(Mouse(SDL_MOUSEBUTTONUP, 0, 0));
  r.Send(Finger(SDL_FINGERUP, 3, 10, 10));
  // Both lifts land inside the button, so a pointer still remembered as pressed would have
  // clicked.
  EXPECT_EQ(k.click, 0);
  EXPECT_EQ(k.exit, 2);
}

TEST(PresentInput, KeysArriveBySdlNameAndBackIsEscape) {
  struct Case {
    SDL_Keycode key;
    const char* name;
  };
  const std::vector<Case> cases = {
      {SDLK_ESCAPE, "Escape"}, {SDLK_AC_BACK, "Escape"}, {SDLK_LEFT, "Left"}, {SDLK_RIGHT, "Right"},
      {SDLK_SPACE, "Space"},   {SDLK_a, "A"},            {SDLK_RETURN, "Return"},
  };
  for (const Case& k : cases) {
    // A new Rig for each key: Escape and the Back key share one name, and state left by the first
    // could hide a failure of the second.
    Rig r;
    EXPECT_EQ(eng::SdlInput::KeyName(k.key), k.name);
    r.Send(Key(SDL_KEYDOWN, k.key));
    EXPECT_TRUE(r.e.input().GetKey(k.name)) << k.name;
    SDL_Event repeat = Key(SDL_KEYDOWN, k.key);
    // Auto-repeat sends more downs but only one up, so a single up must release the key however
    // many downs came before.
    repeat.key.repeat = 1;
    r.Send(repeat);
    r.Send(Key(SDL_KEYUP, k.key));
    EXPECT_FALSE(r.e.input().GetKey(k.name)) << k.name;
  }
}

TEST(PresentInput, CloseAndStickValues) {
  Rig r;
  EXPECT_FALSE(r.in.CloseRequested());
  SDL_Event q{};
  q.type = SDL_QUIT;
  r.Send(q);
  EXPECT_TRUE(r.in.CloseRequested());

  // SDL's axis runs from -32768 to 32767, which is not symmetric. Dividing by 32767 alone would
  // give about -1.00003 at the low end, outside the exact -1 asked for here.
  EXPECT_FLOAT_EQ(eng::SdlInput::StickValue(0), 0);
  EXPECT_FLOAT_EQ(eng::SdlInput::StickValue(32767), 1);
  EXPECT_FLOAT_EQ(eng::SdlInput::StickValue(-32768), -1);
  EXPECT_NEAR(eng::SdlInput::StickValue(16384), 0.5f, 0.001f);
}
