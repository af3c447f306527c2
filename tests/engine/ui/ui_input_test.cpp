// Pointers on buttons, hit order, keys and named inputs, texts.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "engine/engine_test_util.h"

using enginetest::CaptureTrace;

namespace {

// Counts of the three callbacks. A test may give one Events to several buttons and then sees their
// sum.
struct Events {
  int clicks = 0, enters = 0, exits = 0;
};

// The position is set with SetPosition after the parent is known, so it is meant in canvas space
// for child buttons too. The callbacks copy the pointer to the counters, not the counters, so the
// caller must keep them alive while the button can fire.
eng::Button* MakeButton(eng::Engine& e, const std::string& name, eng::Vec2 at, eng::Vec2 size,
                        Events* ev, int order = 0, eng::Node* parent = nullptr) {
  eng::Node* n = e.CreateNode(name, parent);
  n->SetPosition({at.x, at.y, 0});
  return n->Add<eng::Button>([&](eng::Button& b) {
    b.size = size;
    b.order = order;
    b.onClick = [ev] { ++ev->clicks; };
    b.onPointerEnter = [ev] { ++ev->enters; };
    b.onPointerExit = [ev] { ++ev->exits; };
  });
}

TEST(EngineUi, PressSlideAndLift) {
  eng::Engine e;
  Events ev;
  eng::Button* b = MakeButton(e, "Left", {0, 0}, {100, 100}, &ev);
  auto& ui = e.ui();
  // The button spans -50 to 50 on both axes, so (10, 10) is inside. Pressing counts as entering,
  // even without an earlier move.
  ui.PointerDown(1, {10, 10});
  EXPECT_EQ(ev.enters, 1);
  EXPECT_EQ(b->PointersInside(), 1);
  ui.PointerMove(1, {20, 20});  // still inside
  EXPECT_EQ(ev.enters, 1);
  ui.PointerMove(1, {300, 0});  // slides off
  EXPECT_EQ(ev.exits, 1);
  EXPECT_EQ(b->PointersInside(), 0);
  // The pointer left before it was lifted, so there is no click and no second exit.
  ui.PointerUp(1, {300, 0});
  EXPECT_EQ(ev.clicks, 0);
  EXPECT_EQ(ev.exits, 1);
  ui.PointerDown(2, {0, 0});
  // (49, -49) is just within the corner. Lifting inside gives a click and also an exit, which
  // brings the exits to 2.
  ui.PointerUp(2, {49, -49});
  EXPECT_EQ(ev.clicks, 1);
  EXPECT_EQ(ev.exits, 2);
  EXPECT_EQ(ui.ActivePointers(), 0);
}

TEST(EngineUi, SeveralPointersAtOnce) {
  eng::Engine e;
  Events l, r;
  eng::Button* left = MakeButton(e, "Left", {-200, 0}, {100, 100}, &l);
  MakeButton(e, "Right", {200, 0}, {100, 100}, &r);
  auto& ui = e.ui();
  ui.PointerDown(1, {-200, 0});
  ui.PointerDown(2, {-190, 0});
  ui.PointerDown(3, {200, 0});
  EXPECT_EQ(left->PointersInside(), 2);
  // Lifting pointer 1 clicks Left and counts its first exit; pointer 2 stays on the button.
  ui.PointerUp(1, {-200, 0});
  EXPECT_EQ(left->PointersInside(), 1);
  // Left's second exit and Right's second enter, the first one having come from pointer 3.
  ui.PointerMove(2, {200, 0});  // slides from left onto right
  EXPECT_EQ(l.exits, 2);
  EXPECT_EQ(r.enters, 2);
  ui.PointerUp(2, {200, 0});  // pressed on another button: no click
  EXPECT_EQ(r.clicks, 0);
  EXPECT_EQ(l.clicks, 1);
}

TEST(EngineUi, NonInteractableButtonGetsNoEvents) {
  eng::Engine e;
  Events ev;
  eng::Button* b = MakeButton(e, "Hook", {0, 0}, {100, 100}, &ev);
  b->interactable = false;
  e.ui().PointerDown(1, {0, 0});
  e.ui().PointerUp(1, {0, 0});
  // True means that the press landed on the button, not that the button reacted to it.
  EXPECT_TRUE(e.ui().PointerDownOn(2, "Hook"));
  e.ui().PointerUpOn(2);
  // The counters only go up, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(ev.enters + ev.exits + ev.clicks, 0);
}

TEST(EngineUi, TopmostIsDrawnLastAndBlockingPanelsSwallowPointers) {
  eng::Engine e;
  Events a, b, c;
  // Roots sorted by order, then creation: "late" (order 0, created later) is above "early".
  eng::Button* early = MakeButton(e, "early", {0, 0}, {200, 200}, &a);
  eng::Button* late = MakeButton(e, "late", {0, 0}, {200, 200}, &b);
  EXPECT_EQ(e.ui().HitTest({0, 0}), late);
  // Order can change after creation, and the next hit test already follows it.
  early->order = 5;
  EXPECT_EQ(e.ui().HitTest({0, 0}), early);
  // A child draws after its parent.
  eng::Button* child = MakeButton(e, "child", {0, 0}, {50, 50}, &c, -100, early->node());
  // The child's order of -100 does not put it below its parent: order does not outweigh the
  // parent-child rule.
  EXPECT_EQ(e.ui().HitTest({0, 0}), child);
  EXPECT_EQ(e.ui().HitTest({80, 80}), early);
  // An inactive button is not there.
  child->node()->SetActive(false);
  EXPECT_EQ(e.ui().HitTest({0, 0}), early);
  // A full-screen card above everything swallows the touch.
  eng::Node* card = e.CreateNode("AdCard");
  card->Add<eng::Panel>([](eng::Panel& p) {
    p.size = {1080, 1920};
    p.order = 1000;
    p.blocksPointers = true;
  });
  // The panel takes the hit, but it is not a button, so the result is null. Empty canvas gives
  // null too, as the last check shows, so null alone does not tell the two apart.
  EXPECT_EQ(e.ui().HitTest({0, 0}), nullptr);
  // A child of the card is drawn above it and stays reachable while the card blocks everything
  // beneath.
  eng::Button* close = MakeButton(e, "Close", {400, 800}, {100, 100}, &c, 0, card);
  EXPECT_EQ(e.ui().HitTest({400, 800}), close);
  card->SetActive(false);
  EXPECT_EQ(e.ui().HitTest({0, 0}), early);
  EXPECT_EQ(e.ui().HitTest({900, 900}), nullptr);
}

TEST(EngineUi, PressByNameLandsOnlyWhereAFingerCould) {
  eng::Engine e;
  Events ev;
  eng::Button* b = MakeButton(e, "Hook", {0, 0}, {200, 200}, &ev);
  MakeButton(e, "Edge", {700, 0}, {100, 100}, &ev);  // beyond the right edge of the canvas
  eng::Node* cover = e.CreateNode("Cover");
  cover->SetPosition({-20, 0, 0});
  // The cover spans x from -120 to 80 and the button from -100 to 100, which leaves the strip from
  // 80 to 100 free. The button's centre is covered, so pressing by name has to look for a free
  // spot.
  auto* panel = cover->Add<eng::Panel>([](eng::Panel& p) {
    p.size = {200, 400};  // hides all but the button's right fifth
    p.order = 10;
    p.blocksPointers = true;
  });
  std::string why = "stale";
  EXPECT_TRUE(e.ui().PointerDownOn(1, "Hook", &why));
  // Success clears the reason, so an old text cannot be taken for a new failure.
  EXPECT_EQ(why, "");
  EXPECT_TRUE(e.ui().PointerUpOn(1));
  EXPECT_EQ(ev.clicks, 1);

  // The cover now spans x from -150 to 110 and leaves no part of the button free.
  panel->size = {260, 400};
  EXPECT_FALSE(e.ui().PointerDownOn(2, "Hook", &why));
  EXPECT_EQ(why, "covered by Cover");
  EXPECT_FALSE(e.ui().PointerDownOn(3, "Edge", &why));
  EXPECT_EQ(why, "off the screen");
  EXPECT_FALSE(e.ui().PointerDownOn(4, "Nothing", &why));
  // An unknown name fails with an empty reason, which sets it apart from a button that exists but
  // cannot be reached.
  EXPECT_EQ(why, "");

  // A finger held on the button while a card comes over it lifts off the card.
  cover->SetActive(false);
  EXPECT_TRUE(e.ui().PointerDownOn(5, "Hook"));
  cover->SetActive(true);
  // The result is true because pointer 5 was down and has been lifted. The lift happens over the
  // card, so the button loses the pointer without a click.
  EXPECT_TRUE(e.ui().PointerUpOn(5));
  EXPECT_EQ(ev.clicks, 1);
  EXPECT_EQ(b->PointersInside(), 0);
}

TEST(EngineUi, RotatedAndScaledWidgetsContainByTheirTransform) {
  eng::Engine e;
  eng::Node* n = e.CreateNode("turned");
  n->SetPosition({100, 0, 0});
  n->SetRotation(90);
  auto* w = n->Add<eng::Image>([](eng::Image& i) { i.size = {200, 20}; });
  // The quarter turn makes the 200 by 20 image tall: x from 90 to 110 and y from -100 to 100.
  // (190, 0) would be inside without the turn. Doubling the scale stretches y to 200, which takes
  // in (100, 190).
  EXPECT_TRUE(w->Contains({100, 90}));
  EXPECT_FALSE(w->Contains({190, 0}));
  n->SetLocalScale({2, 2, 1});
  EXPECT_TRUE(w->Contains({100, 190}));
}

TEST(EngineUi, DestroyedButtonsLoseTheirPointersSilently) {
  eng::Engine e;
  Events ev;
  eng::Button* b = MakeButton(e, "Pause", {0, 0}, {100, 100}, &ev);
  e.ui().PointerDown(1, {0, 0});
  e.Destroy(b->node());
  // No frame has run since Destroy, so the UI must already treat the button as gone: the lift
  // gives neither a click nor an exit, and the name is no longer found.
  e.ui().PointerUp(1, {0, 0});
  EXPECT_EQ(ev.exits, 0);
  EXPECT_EQ(ev.clicks, 0);
  EXPECT_FALSE(e.ui().PointerDownOn(2, "Pause"));
  e.RunFrame();
  EXPECT_EQ(e.ui().ActivePointers(), 0);
}

TEST(EngineUi, ClickHandlerMayReleaseEveryPointer) {
  eng::Engine e;
  Events ev;
  eng::Button* b = MakeButton(e, "Home", {0, 0}, {100, 100}, &ev);
  // Replaces the handler from MakeButton, so it has to count the click itself. It empties the
  // pointer list while PointerUpOn is still at work, which must cope with its own pointer
  // vanishing and still return true.
  b->onClick = [&] { e.ui().ReleaseAll(); ++ev.clicks; };
  e.ui().PointerDown(7, {-300, 0});  // another finger held elsewhere
  EXPECT_TRUE(e.ui().PointerDownOn(8, "Home"));
  EXPECT_TRUE(e.ui().PointerUpOn(8));
  EXPECT_EQ(ev.clicks, 1);
  EXPECT_EQ(e.ui().ActivePointers(), 0);
}

TEST(EngineInput, KeysAreDownInTheFrameTheyWentDown) {
  eng::Input in;
  // The name is tied to key W and to button "a" of pad 0.
  in.BindButton("Jump", {{"W"}, 0, "a"});
  in.BeginFrame();
  in.KeyDown("W");
  EXPECT_TRUE(in.GetKeyDown("W"));
  EXPECT_TRUE(in.GetButtonDown("Jump"));
  EXPECT_TRUE(in.GetButton("Jump"));
  in.BeginFrame();
  // A key that is already down does not go down again, so the repeat leaves GetKeyDown false while
  // GetKey stays true.
  in.KeyDown("W");  // repeat
  EXPECT_FALSE(in.GetKeyDown("W"));
  EXPECT_TRUE(in.GetKey("W"));
  in.KeyUp("W");
  EXPECT_TRUE(in.GetKeyUp("W"));
  EXPECT_FALSE(in.GetButton("Jump"));
}

// Without bindings the names lead nowhere: keys and a fully pushed stick change nothing, and
// unknown names read as 0 or false instead of failing.
TEST(EngineInput, AFreshInputKnowsNoNames) {
  eng::Input in;
  in.KeyDown("W");
  in.KeyDown("Left");
  in.SetPadAxis(0, 0, 1);
  EXPECT_EQ(in.GetAxisRaw("Steer"), 0);
  EXPECT_FALSE(in.GetButton("Jump"));
}

TEST(EngineInput, BoundAxesReadKeysSticksAndPads) {
  auto bind = [](eng::Input& in) {
    // The first key is the negative direction and the second the positive one, so D gives -1 and A
    // gives 1. Held together they cancel out to 0.
    in.BindAxis("SteerA", {{"D", "A", 0, 0, "dpleft", "dpright"}});
    in.BindAxis("SteerB", {{"Left", "Right", 1, 0, "dpleft", "dpright"}});
    in.BindButton("BoostA", {{"S"}, 0, "b"});
    in.BindButton("BoostB", {{"Down"}, 1, "b"});
  };
  struct Case { std::string axis; std::vector<std::string> keys; float value; };
  for (const Case& c : {Case{"SteerA", {"A"}, 1}, Case{"SteerA", {"D"}, -1},
                        Case{"SteerA", {"A", "D"}, 0}, Case{"SteerB", {"Right"}, 1},
                        Case{"SteerB", {"Left"}, -1}, Case{"SteerB", {"A"}, 0},
                        Case{"Nothing", {"A"}, 0}}) {
    eng::Input in;
    bind(in);
    for (auto& k : c.keys) in.KeyDown(k);
    EXPECT_EQ(in.GetAxisRaw(c.axis), c.value) << c.axis;
  }
  eng::Input in;
  bind(in);
  in.SetPadAxis(1, 0, 0.1f);
  EXPECT_EQ(in.GetAxisRaw("SteerB"), 0);  // dead zone
  in.SetPadAxis(1, 0, -0.7f);
  // Beyond the dead zone the stick's value passes through unscaled: -0.7 stays -0.7.
  EXPECT_FLOAT_EQ(in.GetAxisRaw("SteerB"), -0.7f);
  EXPECT_EQ(in.GetAxisRaw("SteerA"), 0);
  // A pad button drives an axis at full strength, as a key does.
  in.SetPadButton(0, "dpright", true);
  EXPECT_EQ(in.GetAxisRaw("SteerA"), 1);
  in.SetPadButton(0, "b", true);
  EXPECT_TRUE(in.GetButtonDown("BoostA"));
  EXPECT_FALSE(in.GetButtonDown("BoostB"));
  // Clears stick positions as well as buttons; otherwise SteerB would still read -0.7.
  in.ReleaseAll();
  EXPECT_EQ(in.GetAxisRaw("SteerA"), 0);
  EXPECT_EQ(in.GetAxisRaw("SteerB"), 0);
}

TEST(EngineInput, TheFrameBeginsInputBeforeEvents) {
  eng::Engine e;
  bool sawDown = false;
  int frame = 0;
  // The hook presses Escape during frame 1, before Update looks for it. If the frame began its
  // input after the hook, the press would be wiped before the component saw it.
  e.SetHooks({[&](eng::Engine& en) {
                if (frame == 1) en.input().KeyDown("Escape");
              },
              nullptr});
  struct Watch : eng::Component {
    bool* saw = nullptr;
    void Update() override { *saw |= engine().input().GetKeyDown("Escape"); }
  };
  e.CreateNode("w")->Add<Watch>([&](Watch& w) { w.saw = &sawDown; });
  for (; frame < 3; ++frame) {
    e.RunFrame();
    // False again in frame 2 although the key was never released, since going down counts for one
    // frame only.
    EXPECT_EQ(sawDown, frame == 1) << frame;
    sawDown = false;
  }
}

TEST(EngineUi, TextChangesAreTraced) {
  // Declared before the engine, so it is destroyed after it and captures everything the engine
  // traces.
  CaptureTrace trace;
  eng::Engine e;
  auto* t = e.CreateNode("ScoreText")->Add<eng::Text>();
  t->SetText("3");
  t->SetText("3");
  t->SetText("\"다\"\n");
  auto texts = trace.With("\"text\"");
  // Three calls give two lines, because setting the same text again is not traced.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("\"node\":\"ScoreText\",\"value\":\"3\""), std::string::npos);
  // Quotes and the newline are escaped as in JSON, while the Korean letter stays as it is.
  EXPECT_NE(texts[1].find("\"value\":\"\\\"다\\\"\\n\""), std::string::npos) << texts[1];
}

}  // namespace
