// The arena templates and the robot look driven by the Animator.
#include "fighter_fixture.h"
#include "fighters/robot_look.h"
#include "fighters/keyboard_input.h"
#include "fighters/zorbo_grab_hand.h"

#include <set>

using FighterTemplates = FighterArena;

TEST_F(FighterTemplates, EverySkinHasTheHookNodesAndTheAnimator) {
  auto all = AllSkinTemplates();
  ASSERT_EQ(all.size(), GameConsts::Skins.size());
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    eng::Node* root = e.Instantiate(all[i]);
    // The templates come in the order of the SkinList values, so index i doubles as the skin. The
    // name check compares two bools: a police skin without "Police" in its root name fails, and so
    // does a plain skin that has it.
    const bool police = SkinList(int(i)) == SkinList::Police ||
                        SkinList(int(i)) == SkinList::Police_Bulletproof;
    EXPECT_EQ(root->Name().find("Police") != std::string::npos, police) << root->Name();
    EXPECT_NE(root->Get<eng::Animator>(), nullptr);
    auto* look = root->Get<RobotLook>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->skinId, SkinId(SkinList(int(i))));
    eng::Node* arm = root->FindChild("Grab_Arm_Right");
    ASSERT_NE(arm, nullptr);
    eng::Node* cable = arm->FindChild("Grab_String");
    ASSERT_NE(cable, nullptr);
    eng::Node* hand = cable->FindChild("Grab_Hand");
    ASSERT_NE(hand, nullptr);
    auto* col = hand->Get<eng::CircleCollider>();
    ASSERT_NE(col, nullptr);
    EXPECT_TRUE(col->isTrigger);
    EXPECT_NE(hand->Get<ZorboGrabHand>(), nullptr);
    // Each robot goes before the next one is built, so the loop never keeps a whole catalogue of
    // skins in the scene.
    e.Destroy(root);
  }
  Frames(1);
}

TEST_F(FighterTemplates, FullReachSpansTheArena) {
  // Two robots on a pivot circle of radius 13 are at most 26 apart.
  const float grip = kArmFront + 1.2f * kCableLength + kHandGrip;
  // The grip is the distance from the robot's centre to the claw's centre. Claw and body touch
  // once their centres are closer than the sum of their radii, so both radii count towards the
  // reach.
  EXPECT_GT(grip + kHandRadius + kBodyRadius, 2 * tuning.pivotRadius);
  // Measured on an instance: the claw at L = 1.2 from the robot's centre.
  eng::Node* root = e.Instantiate(SkinTemplate(SkinList::Basic));
  eng::Node* cable = root->FindDescendant("Grab_String");
  eng::Node* hand = root->FindDescendant("Grab_Hand");
  cable->SetLocalScale({1, 1.2f, 1});
  // The hand hangs below the cable and inherits its stretch. The inverse scale cancels it, 1.2 *
  // (1 / 1.2) = 1, so the claw moves out with the cable but keeps its size, which the radius check
  // below relies on.
  hand->SetLocalScale({1, 1 / 1.2f, 1});
  auto* col = hand->Get<eng::CircleCollider>();
  // The arm points along negative y, so the reach shows up as a negative y coordinate.
  EXPECT_NEAR(col->WorldCenter().y, -grip, 1e-3);
  EXPECT_NEAR(col->WorldRadius(), kHandRadius, 1e-4);
  // At rest the claw's trigger keeps clear of the own body.
  cable->SetLocalScale({1, kRestCable, 1});
  hand->SetLocalScale({1, 1 / kRestCable, 1});
  // The claw's near edge lies one claw radius closer to the centre than its middle, and that edge
  // has to stay outside the body circle.
  EXPECT_GT(-col->WorldCenter().y - kHandRadius, kBodyRadius);
}

TEST_F(FighterTemplates, RigNodesAsTheControllerExpects) {
  eng::Node* pivot = p2->node();
  EXPECT_EQ(pivot->Name(), "Player2");
  // Turned by 180 degrees, the pivot carries a holder at local y 13 to world y -13, the far side
  // of the arena.
  EXPECT_FLOAT_EQ(pivot->LocalRotation(), 180);
  EXPECT_EQ(p2->Zorboquix->Tag(), "Player");
  EXPECT_EQ(p2->Zorboquix->Parent(), pivot);
  // Initiate appends the skin behind these two children, which makes it child index 2; an extra
  // child in the rig would shift it.
  EXPECT_EQ(p2->Zorboquix->ChildCount(), 2);
  auto* body = Body(p2);
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->isTrigger);
  EXPECT_EQ(p2->GrabPointer->Parent(), pivot);
  EXPECT_EQ(p2->GrabPointer->LocalPosition(), (eng::Vec3{0, tuning.pivotRadius, 0}));
  ASSERT_NE(p2->GrabPointerSprite, nullptr);
  EXPECT_EQ(p2->GrabPointerSprite->sprite.path, "fx/aim_pointer.png");
  EXPECT_FALSE(p2->BlueEffect->ActiveSelf());
  EXPECT_FALSE(p2->RedEffect->ActiveSelf());
  EXPECT_NE(pivot->Get<KeyboardInput>(), nullptr);
  // These compare pointers: the controller must drive the widgets of its own player's panel, not
  // just widgets of the right kind.
  EXPECT_EQ(p2->GrabCoolTimer, ui2.grabTimer);
  EXPECT_EQ(p2->FlashCoolText, ui2.flashText);
  p2->Initiate(SkinTemplate(SkinList::Seal));
  EXPECT_EQ(Skin(p2)->Name(), "Zorbo_Seal");
}

TEST_F(FighterTemplates, BuffsAndMinionsCarryTaggedChildColliders) {
  struct Case {
    eng::Template t;
    const char* tag;
  };
  auto minions = MinionTemplates();
  // The case list below indexes 0 to 2, so a shorter list has to stop the test here.
  ASSERT_EQ(minions.size(), 3u);
  for (const Case& c : {Case{BlueBuffTemplate(), "Blue"}, Case{RedBuffTemplate(), "Red"},
                        Case{minions[0], "Minion"}, Case{minions[1], "Minion"},
                        Case{minions[2], "Minion"}}) {
    eng::Node* root = e.Instantiate(c.t, {1, 2, 0}, 90);
    ASSERT_EQ(root->ChildCount(), 1);
    // A grab is handed this child and not the root, as the life cycle tests do with Child(0), so
    // the tag must sit beside the collider.
    eng::Node* col = root->Child(0);
    EXPECT_EQ(col->Tag(), c.tag);
    ASSERT_NE(col->Get<eng::CircleCollider>(), nullptr);
    EXPECT_TRUE(col->Get<eng::CircleCollider>()->isTrigger);
  }
}

TEST_F(FighterTemplates, MinionAppearsThenIdles) {
  eng::Node* m = e.Instantiate(MinionTemplates()[1]);
  auto* clip = m->Get<eng::ClipAnimation>();
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->IsPlaying());
  Seconds(0.5f);
  Frames(1);
  EXPECT_FALSE(clip->IsPlaying());
  // The idle clip does not follow the first one by itself; it has to be started by name.
  EXPECT_TRUE(clip->Play("MinionIdle"));
  Seconds(3);
  EXPECT_TRUE(clip->IsPlaying());  // loops
}

TEST_F(FighterTemplates, ShieldFollowsTheRespawnAndGoes) {
  eng::Node* s = e.Instantiate(ShieldTemplate());
  EXPECT_NE(s->Get<eng::SpriteRenderer>(), nullptr);
  Seconds(2);
  EXPECT_TRUE(e.IsAlive(s));  // the fighter's shield routine destroys it, not itself
}

TEST_F(FighterTemplates, LookPosesTheRobotFromTheAnimator) {
  eng::Node* root = e.Instantiate(SkinTemplate(SkinList::Police));
  auto* anim = root->Get<eng::Animator>();
  auto* look = root->Get<RobotLook>();
  ASSERT_NE(look->siren, nullptr);
  Frames(1);
  EXPECT_EQ(look->body->sprite.path, "robots/police/body.png");
  EXPECT_EQ(look->siren->sprite.path, "robots/police/siren_off.png");
  EXPECT_FALSE(look->sparks->visible);
  EXPECT_FALSE(look->dust->visible);

  // The siren blinks while Grab is set.
  anim->SetBool("Grab", true);
  // The set keeps distinct images only, so a size of 2 means both siren pictures came up within 30
  // frames and no third one did.
  std::set<std::string> seen;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    seen.insert(look->siren->sprite.path);
  }
  EXPECT_EQ(seen.size(), 2u);
  anim->SetBool("Grab", false);
  Frames(1);
  EXPECT_EQ(look->siren->sprite.path, "robots/police/siren_off.png");

  struct Case {
    const char* flag;
    std::function<bool()> shown;
  };
  const std::vector<Case> cases = {
      {"Walking", [&] { return look->dust->visible; }},
      {"Struggle", [&] { return look->sparks->visible; }},
      {"Respawn", [&] { return look->glow->visible; }},
      {"Dead", [&] { return look->body->sprite.path == "robots/police/dead.png" && !look->hand->visible; }},
  };
  // Each case clears its flag and waits for the sign to vanish, so the next pose starts from a
  // resting robot.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    anim->SetBool(c.flag, true);
    Frames(2);
    EXPECT_TRUE(c.shown());
    anim->SetBool(c.flag, false);
    Seconds(1);
    EXPECT_FALSE(c.shown());
  }
  // A pose that changes the body's opacity must have restored it in full by now.
  EXPECT_FLOAT_EQ(look->body->color.a, 1);
}

TEST_F(FighterTemplates, FlashEffectRemovesItselfOnScaledTime) {
  eng::Node* f = e.Instantiate(FlashEffectTemplate());
  e.SetTimeScale(0);
  // Sixty frames of 1/60 s make one second, longer than the 0.42 s allowed below, so an effect
  // that ran on unscaled time would already be gone.
  Frames(60);
  EXPECT_TRUE(e.IsAlive(f));  // paused: no time passes
  e.SetTimeScale(1);
  Seconds(0.42f);
  EXPECT_FALSE(e.IsAlive(f));
}
