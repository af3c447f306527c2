// Transforms, the tree, lookups and component lifecycle.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/engine_test_util.h"

using enginetest::Probe;
using enginetest::RunFrames;

namespace {

// Compares by component with a tolerance, since rotated positions pass through float sine and
// cosine and seldom come out exact.
void ExpectNear(eng::Vec3 a, eng::Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(EngineNodes, WorldTransformIsTheProductUpTheTree) {
  eng::Engine e;
  eng::Node* pivot = e.CreateNode("pivot");
  eng::Node* holder = e.CreateNode("holder", pivot);
  holder->SetLocalPosition({0, 13, 0});
  ExpectNear(holder->Position(), {0, 13, 0});
  pivot->SetLocalRotation(180);
  ExpectNear(holder->Position(), {0, -13, 0});
  pivot->SetLocalRotation(90);  // +x toward +y: local +y points to world -x
  ExpectNear(holder->Position(), {-13, 0, 0});
  EXPECT_NEAR(holder->Up().x, -1, 1e-5);
  // The parent's scale applies to the child's offset before the turn: (0, 13) becomes (0, 26), and
  // 90 degrees takes that to (-26, 0).
  pivot->SetLocalScale({2, 2, 1});
  ExpectNear(holder->Position(), {-26, 0, 0});
  EXPECT_NEAR(holder->WorldScale().x, 2, 1e-5);
  holder->SetLocalRotation(30);
  // Rotations add up the tree: 90 from pivot plus 30 of its own.
  EXPECT_FLOAT_EQ(holder->Rotation(), 120);
  pivot->SetLocalPosition({1, 1, 5});
  holder->SetLocalPosition({0, 13, -2});
  // The turn is in the xy plane, so z just adds up here: 5 + (-2) = 3.
  EXPECT_FLOAT_EQ(holder->Position().z, 3);
}

TEST(EngineNodes, SetPositionAndRotationTakeWorldValues) {
  eng::Engine e;
  eng::Node* a = e.CreateNode("a");
  a->SetLocalPosition({10, 0, 0});
  a->SetLocalRotation(90);
  a->SetLocalScale({2, 2, 1});
  eng::Node* b = e.CreateNode("b", a);
  // The local value is found by undoing the parent's transform in reverse order: (10, 4) less (10,
  // 0) is (0, 4), turned back by 90 degrees is (4, 0), and divided by 2 is (2, 0).
  b->SetPosition({10, 4, 0});
  ExpectNear(b->Position(), {10, 4, 0});
  ExpectNear(b->LocalPosition(), {2, 0, 0});
  b->SetRotation(45);
  // 45 - 90 = -45: the local angle is kept as the plain difference and not wrapped to 315.
  EXPECT_FLOAT_EQ(b->LocalRotation(), -45);
  EXPECT_FLOAT_EQ(b->Rotation(), 45);
  eng::Vec2 w = b->TransformPoint({1, 0});
  // The inverse has to undo b's own turn as well as the turn, scale and offset inherited from a.
  eng::Vec2 back = b->InverseTransformPoint(w);
  EXPECT_NEAR(back.x, 1, 1e-5);
  EXPECT_NEAR(back.y, 0, 1e-5);
}

TEST(EngineNodes, SetParentKeepsWorldOrLocalPlacement) {
  eng::Engine e;
  eng::Node* holder = e.CreateNode("holder");
  holder->SetLocalPosition({0, 13, 0});
  holder->SetLocalRotation(180);
  holder->SetLocalScale({0.5f, 0.5f, 1});

  // Keeping the world placement.
  eng::Node* shield = e.CreateNode("shield");
  shield->SetPosition({1, 13, 0});
  shield->SetRotation(200);
  // To stay in place under a half-size holder turned by 180, the shield's local values must
  // change: its scale becomes 1 / 0.5 = 2 and its offset (1, 0) becomes (-2, 0).
  shield->SetParent(holder, true);
  ExpectNear(shield->Position(), {1, 13, 0});
  EXPECT_NEAR(shield->Rotation(), 200, 1e-4);
  EXPECT_NEAR(shield->WorldScale().x, 1, 1e-5);
  EXPECT_NEAR(shield->LocalScale().x, 2, 1e-5);

  // Keeping the local values, then resetting them (a skin attached below a holder).
  eng::Node* skin = e.CreateNode("skin");
  skin->SetLocalPosition({5, 5, 0});
  // The local numbers stay, so the world placement jumps: (5, 5) is halved, turned by 180 and
  // moved by (0, 13), which gives (-2.5, 10.5).
  skin->SetParent(holder, false);
  ExpectNear(skin->LocalPosition(), {5, 5, 0});
  skin->SetLocalPosition({});
  skin->SetLocalRotation(0);
  ExpectNear(skin->Position(), {0, 13, 0});
  EXPECT_FLOAT_EQ(skin->Rotation(), 180);

  // Back to the root keeping the world placement.
  shield->SetParent(nullptr, true);
  ExpectNear(shield->Position(), {1, 13, 0});
  EXPECT_EQ(shield->Parent(), nullptr);
  // The skin alone is left: leaving for the root also took the shield out of the holder's child
  // list.
  EXPECT_EQ(holder->ChildCount(), 1);

  // No cycles.
  enginetest::CaptureTrace quiet;
  // The skin is the holder's child, so this would close a loop and a walk up the parents would not
  // end. The call is refused and the holder stays at the root.
  holder->SetParent(skin, true);
  EXPECT_EQ(holder->Parent(), nullptr);
}

TEST(EngineNodes, InstantiatePlacesTheTemplateInTheWorld) {
  eng::Engine e;
  eng::Node* parent = e.CreateNode("parent");
  parent->SetLocalPosition({3, 0, 0});
  int awakes = 0;
  struct Awaker : eng::Component {
    int* count = nullptr;
    void Awake() override { ++*count; }
  };
  // The template builds its tree without knowing the placement; Instantiate places the returned
  // root and attaches it to the parent.
  eng::Template t = [&](eng::Engine& en) {
    eng::Node* root = en.CreateNode("thing");
    en.CreateNode("part", root);
    // count has to be set in this callback: Awake runs before Instantiate returns and writes
    // through the pointer.
    root->Add<Awaker>([&](Awaker& a) { a.count = &awakes; });
    return root;
  };
  // Position and angle are world values. Under a parent at (3, 0, 0) the local position works out
  // as (-2, 2, 0).
  eng::Node* a = e.Instantiate(t, {1, 2, 0}, 90, parent);
  EXPECT_EQ(awakes, 1);  // Awake inside the call
  EXPECT_EQ(a->Parent(), parent);
  ExpectNear(a->Position(), {1, 2, 0});
  EXPECT_FLOAT_EQ(a->Rotation(), 90);
  EXPECT_NE(a->FindChild("part"), nullptr);
}

TEST(EngineNodes, FindsSkipDestroyedAndInactiveNodes) {
  eng::Engine e;
  eng::Node* a = e.CreateNode("x");
  a->SetTag("Player");
  eng::Node* b = e.CreateNode("x");
  b->SetTag("Player");
  b->Add<Probe>();
  // Both nodes match; the one created first is returned.
  EXPECT_EQ(e.FindByName("x"), a);
  EXPECT_EQ(e.FindAllWithTag("Player").size(), 2u);
  a->SetActive(false);
  EXPECT_EQ(e.FindByName("x"), b);
  EXPECT_EQ(e.FindWithTag("Player"), b);
  EXPECT_NE(e.FindComponent<Probe>(), nullptr);
  e.Destroy(b);
  // Nothing is left to find: a is inactive and b is marked destroyed, although no frame has run to
  // remove it.
  EXPECT_EQ(e.FindWithTag("Player"), nullptr);
  EXPECT_EQ(e.FindComponent<Probe>(), nullptr);
  EXPECT_FALSE(e.IsAlive(b));
  eng::Node* c = e.CreateNode("c");
  eng::Node* d = e.CreateNode("d", c);
  e.CreateNode("deep", d);
  EXPECT_NE(c->FindDescendant("deep"), nullptr);
  e.Destroy(d);
  // The lookups skip a destroyed child at once, and with it the subtree below. The child count is
  // read after the next frame, when the node has been taken out.
  EXPECT_EQ(c->FindChild("d"), nullptr);
  EXPECT_EQ(c->FindDescendant("deep"), nullptr);
  e.RunFrame();
  EXPECT_EQ(c->ChildCount(), 0);
}

TEST(EngineNodes, LifecycleCallsEnableDisableDestroy) {
  eng::Engine e;
  eng::Node* n = e.CreateNode("n");
  eng::Node* child = e.CreateNode("child", n);
  Probe* p = child->Add<Probe>();
  EXPECT_EQ(p->enables, 1);
  // Switching the parent off reaches the child's components, so the Probe gets OnDisable although
  // its own switch is still on.
  n->SetActive(false);
  EXPECT_EQ(p->disables, 1);
  EXPECT_FALSE(p->IsActiveAndEnabled());
  p->SetEnabled(false);  // already off: no second OnDisable
  EXPECT_EQ(p->disables, 1);
  n->SetActive(true);
  // The node is active again, but the component's own switch is off. OnEnable needs both, so it
  // waits for SetEnabled(true).
  EXPECT_EQ(p->enables, 1);
  p->SetEnabled(true);
  EXPECT_EQ(p->enables, 2);
  RunFrames(e, 2);
  EXPECT_EQ(p->updates, 2);
  p->SetEnabled(false);
  RunFrames(e, 2);
  EXPECT_EQ(p->updates, 2);
  p->SetEnabled(true);
  e.Destroy(n);
  EXPECT_EQ(p->destroys, 0);  // at the end of the frame
  // The nodes are gone after this frame, so p must not be read any more and the check below counts
  // nodes instead.
  e.RunFrame();
  EXPECT_EQ(e.Nodes().size(), 0u);
}

TEST(EngineNodes, OnDestroyMayDestroyMoreNodes) {
  eng::Engine e;
  eng::Node* a = e.CreateNode("a");
  eng::Node* b = e.CreateNode("b");
  struct Chain : eng::Component {
    eng::Node* next = nullptr;
    int* destroyed = nullptr;
    void OnDestroy() override {
      ++*destroyed;
      // For b, next is null, so Destroy must accept null.
      engine().Destroy(next);
    }
  };
  int destroyed = 0;
  b->Add<Chain>([&](Chain& c) { c.destroyed = &destroyed; });
  a->Add<Chain>([&](Chain& c) { c.next = b; c.destroyed = &destroyed; });
  e.Destroy(a);
  // A single frame has to finish both: the removal of a destroys b while the engine is already
  // working through its destroyed nodes.
  e.RunFrame();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(e.Nodes().size(), 0u);
}

}  // namespace
