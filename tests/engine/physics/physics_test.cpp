// Circle colliders, trigger contacts and ray casts.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/engine_test_util.h"

using enginetest::Probe;
using enginetest::RunFrames;

namespace {

// Borrowed pointers to one node and the two components MakeBody put on it. Nothing here frees
// them, so a Body must not be used after its engine is gone.
struct Body {
  eng::Node* node;
  eng::CircleCollider* col;
  Probe* probe;
};

// The probe sits on the same node as the collider, which is how it hears that collider's contacts.
// Radius and trigger flag are set through the initializer given to Add.
Body MakeBody(eng::Engine& e, const std::string& name, eng::Vec2 at, float r, bool trigger) {
  eng::Node* n = e.CreateNode(name);
  n->SetPosition({at.x, at.y, 0});
  auto* c = n->Add<eng::CircleCollider>([&](eng::CircleCollider& cc) {
    cc.radius = r;
    cc.isTrigger = trigger;
  });
  auto* p = n->Add<Probe>();
  return {n, c, p};
}

// 50 game frames a second: one physics step per frame.
eng::EngineOptions OneStepPerFrame() { return {true, 50, 1, 50}; }

// The centres are 0.8 apart and the radii add up to 1.0, so the circles overlap from the first
// step. Only the hand is a trigger, yet both probes must be told, each with the other's node.
TEST(EnginePhysics, TriggerContactReachesBothSidesOnce) {
  eng::Engine e(OneStepPerFrame());
  Body hand = MakeBody(e, "hand", {0, 0}, 0.5f, true);
  Body robot = MakeBody(e, "robot", {0.8f, 0}, 0.5f, false);
  e.RunFrame();
  EXPECT_EQ(hand.probe->triggers, 1);
  EXPECT_EQ(robot.probe->triggers, 1);
  EXPECT_EQ(hand.probe->touched.at(0), robot.node);
  EXPECT_EQ(robot.probe->touched.at(0), hand.node);
  RunFrames(e, 5);  // still overlapping: no new contact
  EXPECT_EQ(hand.probe->triggers, 1);
}

// The radii add up to 1.0, so gaps of 0.8 and 0.99 overlap and 1.2 does not. Two solid circles
// report nothing even when they overlap, and two triggers still give one call per side, not two.
// The second frame would expose a repeated contact.
TEST(EnginePhysics, ContactsNeedATriggerAndAnOverlap) {
  struct Case { bool trigA, trigB; float gap; int expected; };
  for (Case c : {Case{false, false, 0.8f, 0}, Case{true, true, 0.8f, 1},
                 Case{true, false, 1.2f, 0}, Case{false, true, 0.99f, 1}}) {
    eng::Engine e(OneStepPerFrame());
    Body a = MakeBody(e, "a", {0, 0}, 0.5f, c.trigA);
    Body b = MakeBody(e, "b", {c.gap, 0}, 0.5f, c.trigB);
    RunFrames(e, 2);
    EXPECT_EQ(a.probe->triggers, c.expected) << c.trigA << c.trigB << " gap " << c.gap;
    EXPECT_EQ(b.probe->triggers, c.expected);
  }
}

TEST(EnginePhysics, CollidersFollowTheirNodesAndScale) {
  eng::Engine e(OneStepPerFrame());
  eng::Node* cable = e.CreateNode("cable");
  Body hand = MakeBody(e, "hand", {0, 0}, 0.5f, true);
  hand.node->SetParent(cable, false);
  MakeBody(e, "robot", {0, -10}, 1.0f, false);
  RunFrames(e, 2);
  EXPECT_EQ(hand.probe->triggers, 0);
  // The hand sinks 0.5 per frame and the loop stops at the first contact, so its position
  // afterwards is the one where the contact fired. Contact is due at i = 17, y = -8.5. If none
  // ever comes, the loop ends at i = 20 and the count below fails.
  for (int i = 0; i < 20 && hand.probe->triggers == 0; ++i) {
    hand.node->SetLocalPosition({0, -0.5f * float(i), 0});
    e.RunFrame();
  }
  EXPECT_EQ(hand.probe->triggers, 1);
  // First overlap at 10 - 1 - 0.5 (touching counts, so it may be that very spot).
  EXPECT_LE(hand.node->Position().y, -8.5f + 1e-4f);
  // Leaves room for one more step, to y = -9.0, in case rounding misses the exact touch at -8.5.
  EXPECT_GT(hand.node->Position().y, -9.01f);
  // The radius follows the world scale.
  Body big = MakeBody(e, "big", {20, 0}, 0.5f, true);
  Body far = MakeBody(e, "far", {22, 0}, 0.5f, false);
  RunFrames(e, 2);
  EXPECT_EQ(far.probe->triggers, 0);
  // Only y is stretched, and that is enough to make the radius 0.5 * 3 = 1.5. With the other
  // circle's 0.5 this is exactly the distance of 2, so the contact below also depends on touching
  // being counted.
  big.node->SetLocalScale({1, 3, 1});
  EXPECT_FLOAT_EQ(big.col->WorldRadius(), 1.5f);
  e.RunFrame();
  EXPECT_EQ(far.probe->triggers, 1);
}

// A body is placed again only when something it hangs on moved: each way of
// moving a collider without touching its own node's place still moves it.
TEST(EnginePhysics, CollidersFollowEveryAncestorAndTheirOwnFields) {
  struct Case {
    const char* name;
    std::function<void(eng::Node* cable, eng::Node* arm, eng::Node* low, Body& hand)> change;
  };
  // The hand starts at y = 9 and the robot at -10, with radii adding up to 1.5. Four of the
  // changes put the hand's node at y = -9, by 9 - 18 or by turning 9 into -9. The offset moves
  // just the circle there, and a radius of 20 covers the distance of 19 from where it stands.
  std::vector<Case> cases = {
      {"an ancestor moves", [](eng::Node* cable, eng::Node*, eng::Node*, Body&) { cable->SetLocalPosition({0, -18, 0}); }},
      {"the parent turns", [](eng::Node*, eng::Node* arm, eng::Node*, Body&) { arm->SetLocalRotation(180); }},
      {"an ancestor flips", [](eng::Node* cable, eng::Node*, eng::Node*, Body&) { cable->SetLocalScale({1, -1, 1}); }},
      {"another parent", [](eng::Node*, eng::Node*, eng::Node* low, Body& hand) { hand.node->SetParent(low, false); }},
      {"the radius grows", [](eng::Node*, eng::Node*, eng::Node*, Body& hand) { hand.col->radius = 20; }},
      {"the offset moves", [](eng::Node*, eng::Node*, eng::Node*, Body& hand) { hand.col->offset = {0, -18}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Engine e(OneStepPerFrame());
    eng::Node* cable = e.CreateNode("cable");
    eng::Node* arm = e.CreateNode("arm", cable);
    eng::Node* low = e.CreateNode("low");
    low->SetPosition({0, -18, 0});
    Body hand = MakeBody(e, "hand", {0, 0}, 0.5f, true);
    hand.node->SetParent(arm, false);
    hand.node->SetLocalPosition({0, 9, 0});  // 19 above the robot
    MakeBody(e, "robot", {0, -10}, 1.0f, false);
    // Lets the bodies settle in their first place, so that the contact counted later can come only
    // from the change.
    RunFrames(e, 3);
    ASSERT_EQ(hand.probe->triggers, 0);
    c.change(cable, arm, low, hand);
    // One frame has to be enough: a change made between frames counts in the very next physics
    // step.
    e.RunFrame();
    EXPECT_EQ(hand.probe->triggers, 1);
  }
}

TEST(EnginePhysics, ReEnabledWhileOverlappingBeginsANewContact) {
  eng::Engine e(OneStepPerFrame());
  Body hand = MakeBody(e, "hand", {0, 0}, 0.5f, true);
  Body robot = MakeBody(e, "robot", {0.5f, 0}, 0.5f, false);
  e.RunFrame();
  ASSERT_EQ(robot.probe->triggers, 1);
  robot.col->SetEnabled(false);  // the shield is up
  // The circles still overlap during these frames, but a disabled collider gets no contact, so the
  // count stays at 1.
  RunFrames(e, 3);
  EXPECT_EQ(robot.probe->triggers, 1);
  robot.col->SetEnabled(true);
  e.RunFrame();
  EXPECT_EQ(robot.probe->triggers, 2);
  EXPECT_EQ(hand.probe->triggers, 2);
  // The same through the node's active flag.
  robot.node->SetActive(false);
  // A physics step runs while the robot is inactive. Switching off and on within a single frame is
  // not covered here.
  e.RunFrame();
  robot.node->SetActive(true);
  e.RunFrame();
  EXPECT_EQ(hand.probe->triggers, 3);
}

TEST(EnginePhysics, DisabledOrDestroyedCollidersAreNeitherTouchedNorHit) {
  eng::Engine e(OneStepPerFrame());
  Body hand = MakeBody(e, "hand", {0, 0}, 0.5f, true);
  Body off = MakeBody(e, "off", {0.5f, 0}, 0.5f, false);
  off.col->SetEnabled(false);
  Body gone = MakeBody(e, "gone", {-0.5f, 0}, 0.5f, false);
  e.Destroy(gone.node);
  RunFrames(e, 3);
  EXPECT_EQ(hand.probe->triggers, 0);
  EXPECT_EQ(off.probe->triggers, 0);
  // The ray runs left along y = 0 through the places of all three circles, so the single hit shows
  // that the disabled and the destroyed one are skipped.
  auto hits = e.physics().RaycastAll({5, 0}, {-1, 0}, 100);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].node, hand.node);
}

TEST(EnginePhysics, DestroyedInATriggerHandlerTheOtherSideHearsNothing) {
  eng::Engine e(OneStepPerFrame());
  Body buff = MakeBody(e, "buff", {0, 0}, 0.5f, true);
  Body hand = MakeBody(e, "hand", {0.2f, 0}, 0.5f, true);
  int heard = 0;
  // Whichever handler runs first destroys the other node, so the test does not depend on the order
  // of the two calls. Destroy must silence the second call of the same contact at once, or heard
  // would be 2.
  buff.probe->onTrigger = [&](eng::Node*) { ++heard; e.Destroy(hand.node); };
  hand.probe->onTrigger = [&](eng::Node*) { ++heard; e.Destroy(buff.node); };
  e.RunFrame();
  EXPECT_EQ(heard, 1);
}

TEST(EnginePhysics, RaycastAllIsNearestFirstAndStartsInsideAtZero) {
  eng::Engine e(OneStepPerFrame());
  MakeBody(e, "far", {10, 0}, 1, false);
  MakeBody(e, "near", {4, 0}, 1, true);
  MakeBody(e, "side", {4, 5}, 1, false);
  MakeBody(e, "behind", {-4, 0}, 1, false);
  // Distances come out in world units although the direction has length 2: 4 - 1 = 3 for "near"
  // and 10 - 1 = 9 for "far". "near" is a trigger, so rays hit triggers too. "side" passes 5 above
  // the ray and "behind" lies the other way.
  auto hits = e.physics().RaycastAll({0, 0}, {2, 0}, 20);  // direction need not be unit
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].node->Name(), "near");
  EXPECT_NEAR(hits[0].distance, 3, 1e-5);
  EXPECT_NEAR(hits[0].point.x, 3, 1e-5);
  EXPECT_EQ(hits[1].node->Name(), "far");
  EXPECT_NEAR(hits[1].distance, 9, 1e-5);
  EXPECT_EQ(e.physics().RaycastAll({0, 0}, {1, 0}, 5).size(), 1u);  // max distance

  // The start lies within "far", which spans x from 9 to 11, so the hit is at distance 0 and not
  // at the edge where the ray leaves the circle.
  auto inside = e.physics().Raycast({10.5f, 0}, {-1, 0}, 20);
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(inside->node->Name(), "far");
  EXPECT_EQ(inside->distance, 0);
  EXPECT_FALSE(e.physics().Raycast({0, 0}, {0, -1}, 20).has_value());
  // A direction of zero length gives no hit instead of an error.
  EXPECT_FALSE(e.physics().Raycast({0, 0}, {0, 0}, 20).has_value());
}

TEST(EnginePhysics, CollidersLeaveTheWorldWithTheirNodes) {
  eng::Engine e(OneStepPerFrame());
  Body a = MakeBody(e, "a", {0, 0}, 1, true);
  MakeBody(e, "b", {5, 0}, 1, false);
  // No frame has run yet, so colliders are counted as soon as they are added.
  EXPECT_EQ(e.physics().ColliderCount(), 2);
  e.Destroy(a.node);
  // The count is read after a frame, so the test leaves open whether the collider goes at once or
  // when the frame runs.
  e.RunFrame();
  EXPECT_EQ(e.physics().ColliderCount(), 1);
}

}  // namespace
