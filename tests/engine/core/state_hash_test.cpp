// The state's hash: the same for the same state, different when any part of
// the game's state differs, blind to the view (widgets, the camera).
#include "engine/core/state_hash.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/draw/render.h"
#include "engine/ui/ui.h"

namespace {

struct Counter : eng::Component {
  int n = 0;
  void HashState(eng::StateHash& h) const override { h.Add(int32_t(n)); }
};

// A small world: a mover with a counter, a widget and a camera.
struct World {
  eng::Engine e{eng::EngineOptions{true, 60, 5}};
  eng::Node* mover = e.CreateNode("Mover");
  Counter* counter = mover->Add<Counter>();
  eng::Node* label = e.CreateNode("Label");
  eng::Node* cam = e.CreateNode("Camera");
  World() {
    label->Add<eng::Text>();
    cam->Add<eng::Camera>();
    mover->SetLocalPosition({1, 2, 0});
  }
  uint64_t Hash() const { return eng::GameStateHash(e); }
};

TEST(StateHash, SameStateSameHashAndEveryPartCounts) {
  World base;
  EXPECT_EQ(World().Hash(), base.Hash());

  struct Case {
    const char* what;
    void (*change)(World&);
  };
  const Case cases[] = {
      {"a node moved by one bit", [](World& w) { w.mover->SetLocalPosition({std::nextafter(1.0f, 2.0f), 2, 0}); }},
      {"a node turned", [](World& w) { w.mover->SetLocalRotation(90); }},
      {"a node scaled (a hook's length)", [](World& w) { w.mover->SetLocalScale({1, 2, 1}); }},
      {"-0 for 0", [](World& w) { w.mover->SetLocalRotation(-0.0f); }},
      {"a node switched off", [](World& w) { w.mover->SetActive(false); }},
      {"a component switched off", [](World& w) { w.counter->SetEnabled(false); }},
      {"a component's own state", [](World& w) { w.counter->n = 1; }},
      {"a node more (a minion)", [](World& w) { w.e.CreateNode("Minion"); }},
      {"the generator drawn once", [](World& w) { (void)w.e.RandomRange(0, 10); }},
      {"another seed", [](World& w) { w.e.Seed(6); }},
      {"a game frame later", [](World& w) { w.e.StepFrame(); }},
  };
  for (const Case& c : cases) {
    World w;
    c.change(w);
    EXPECT_NE(w.Hash(), base.Hash()) << c.what;
  }

  // What the screen shows is not the game.
  World view;
  view.label->SetLocalPosition({300, 40, 0});
  view.label->Get<eng::Text>()->SetText("12");
  view.cam->Get<eng::Camera>()->center = {3, 4};
  view.cam->SetLocalRotation(180);
  EXPECT_EQ(view.Hash(), base.Hash());
}

TEST(StateHash, FeedsWholeValuesByTheirBytes) {
  // FNV-1a 64 of nothing, and of eight zero bytes: the same on every build.
  EXPECT_EQ(eng::StateHash().Value(), 0xcbf29ce484222325ULL);
  eng::StateHash h;
  h.Add(uint64_t(0));
  EXPECT_EQ(eng::StateHashHex(h.Value()), "a8c7f832281a39c5");
  eng::StateHash a, b;
  a.Add(std::string("ab")), a.Add(std::string("c"));
  b.Add(std::string("a")), b.Add(std::string("bc"));
  EXPECT_NE(a.Value(), b.Value());  // lengths keep strings apart
  EXPECT_EQ(eng::StateHashHex(0x0123456789abcdefULL), "0123456789abcdef");
}

}  // namespace
