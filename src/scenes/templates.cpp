/*
 * Builds the arena's moving objects in code: robots, shields, buffs, minions, bursts and the gold
 * popup. A template here is a callable that makes a new node tree when run, so it captures plain
 * values and creates its nodes inside. A fighter comes together in steps: BuildRobotRig makes the
 * pivot, holder, markers and pointer, then BuildFighterRig or AddComputerFighter adds a
 * controller, with WireFighter filling in what both kinds share. The robot's skin is a template of
 * its own, not part of the rig. Small components animate the sprites they are handed.
 */
#include "scenes/templates.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/animation.h"
#include "engine/physics/physics.h"
#include "engine/draw/render.h"
#include "fighters/ai_controller.h"
#include "fighters/keyboard_input.h"
#include "fighters/player_controller.h"
#include "fighters/player_predictable_zones.h"
#include "fighters/robot_look.h"
#include "fighters/zorbo_grab_hand.h"
#include "profile/game_consts.h"
#include "screens/gold_text_effect.h"

namespace {

// Draw orders of the arena's world objects (the floor draws below 0).
constexpr int kOrderShadow = 10;
constexpr int kOrderMarker = 11;
constexpr int kOrderAura = 12;
// Below the shadow's 10, so robots and their shadows draw over buffs and over minions, which share
// this order.
constexpr int kOrderBuff = 8;
constexpr int kOrderDust = 13;
// From here up the hook is layered around the body: cable under arm, arm under body, hand above
// both, so the joints stay covered.
constexpr int kOrderCable = 14;
constexpr int kOrderArm = 15;
constexpr int kOrderGlow = 16;
constexpr int kOrderBody = 17;
constexpr int kOrderSiren = 18;
constexpr int kOrderHand = 19;
constexpr int kOrderSparks = 20;
constexpr int kOrderShield = 21;
constexpr int kOrderFlash = 22;
constexpr int kOrderPointer = 23;
constexpr int kOrderGold = 30;

constexpr float kBodySize = 3.0f;
constexpr float kCableWidth = 0.42f;
constexpr float kPointerAhead = 3.8f;  // the arrow's centre in front of the robot
// Shared by the fade in FlashBurst::Update and the wait in FlashBurst::Life, so that the burst is
// removed just as it turns invisible.
constexpr float kFlashLife = 0.4f;     // seconds of scaled time

// Member names of SkinList in catalogue order, from the skin table: the
// template roots are named after them.
constexpr std::array<const char*, kSkinCount> kSkinNames = {
#define ZORBO_SKIN_NAME(member, ...) #member,
    ZORBO_SKINS(ZORBO_SKIN_NAME)
#undef ZORBO_SKIN_NAME
};

eng::SpriteRenderer* AddSprite(eng::Node* n, const std::string& path, eng::Vec2 size, int order,
                               eng::Color color = {}, eng::Vec2 pivot = {0.5f, 0.5f}) {
  return n->Add<eng::SpriteRenderer>([&](eng::SpriteRenderer& s) {
    s.sprite.path = path;
    s.size = size;
    s.order = order;
    s.color = color;
    s.pivot = pivot;
  });
}

eng::CircleCollider* AddTrigger(eng::Node* n, float radius) {
  return n->Add<eng::CircleCollider>([&](eng::CircleCollider& c) {
    c.radius = radius;
    c.isTrigger = true;
  });
}

// Breathing alpha and size of an effect picture.
class Pulse : public eng::Component {
 public:
  eng::SpriteRenderer* sprite = nullptr;
  float baseSize = 1;
  // A fraction of baseSize: 0.06 swings the size between 94% and 106%.
  float amount = 0.06f;
  float hz = 1.5f;
  float spin = 0;  // degrees per second
  void Update() override {
    if (!sprite) return;
    t_ += float(engine().DeltaTime());
    const float k = 1 + amount * eng::Sin(t_ * hz * 2 * eng::kPi);
    // Computed from baseSize, not from the last size, so rounding cannot build up. It overwrites
    // the size given to AddSprite and makes the picture square; baseSize should match that size or
    // the picture jumps on the first update.
    sprite->size = {baseSize * k, baseSize * k};
    // Turns the whole node, so anything placed under it turns too.
    if (spin != 0) node()->SetLocalRotation(node()->LocalRotation() + spin * float(engine().DeltaTime()));
  }

 private:
  float t_ = 0;
};

// A burst (the flash, the gold sparkle): grows and fades, then removes itself.
class FlashBurst : public eng::Component {
 public:
  eng::SpriteRenderer* sprite = nullptr;
  // The size runs from fromSize to fromSize + growth: 2.5 to 5.5 with these defaults, 1.5 to 3.5
  // for the gold sparkle.
  float fromSize = 2.5f, growth = 3.0f;
  // The removal runs apart from Update, so a burst without a sprite still goes away.
  void Awake() override { StartRoutine(Life()); }
  void Update() override {
    if (!sprite) return;
    t_ += float(engine().DeltaTime());
    // Halfway, at 0.2 s, k is 0.5: the default burst is 4.0 wide with alpha 0.5. The clamp keeps
    // alpha from going below 0 when a long frame passes the end before the node is removed.
    const float k = std::min(1.0f, t_ / kFlashLife);
    sprite->size = {fromSize + growth * k, fromSize + growth * k};
    // Sets alpha outright, so the starting alpha of the sprite's colour is lost; its red, green
    // and blue stay.
    sprite->color.a = 1 - k;
  }

 private:
  eng::Routine Life() {
    co_await eng::Seconds(kFlashLife);
    engine().Destroy(node());
  }
  float t_ = 0;
};

// Minion art: pops in during the appearance clip, bobs while idle.
class MinionLook : public eng::Component {
 public:
  eng::SpriteRenderer* sprite = nullptr;
  float baseSize = 2.2f;
  void Update() override {
    // The clip animation has to sit on the same node; without it the sprite keeps the size it was
    // made with.
    auto* clip = node()->Get<eng::ClipAnimation>();
    if (!sprite || !clip) return;
    // Full size holds when the appearance clip has stopped or another clip is current.
    float k = 1;
    if (clip->Current() == "Appear" && clip->IsPlaying()) {
      const float p = clip->Progress();
      // Grows past full size, then settles: p = 0.35 gives 0.575, p = 0.7 gives the peak of 1.15,
      // p = 0.85 gives 1.075 and p = 1 gives 1. Both branches meet at 1.15, so there is no jump.
      k = p < 0.7f ? p / 0.7f * 1.15f : 1.15f - 0.15f * (p - 0.7f) / 0.3f;
    } else if (clip->Current() == "MinionIdle") {
      // One full sine wave per pass of the clip, so the bob ends at the size it began with and
      // repeats without a step.
      k = 1 + 0.05f * eng::Sin(clip->Progress() * 2 * eng::kPi);
    }
    sprite->size = {baseSize * k, baseSize * k};
  }
};

eng::Template BuffTemplate(const std::string& color) {
  return [color](eng::Engine& e) {
    // Anything but "Blue" gets the red picture, while the node names and the tag below use the
    // text as passed.
    const std::string lower = color == "Blue" ? "blue" : "red";
    eng::Node* root = e.CreateNode(color + "Buff");
    eng::SpriteRenderer* s = AddSprite(root, "buffs/" + lower + ".png", {2.4f, 2.4f}, kOrderBuff);
    root->Add<Pulse>([&](Pulse& p) {
      p.sprite = s;
      p.baseSize = 2.4f;
      p.amount = 0.08f;
      p.hz = 1.2f;
    });
    // The tag goes on the node that holds the collider. Its radius of 1.2 is half the picture's
    // resting size and stays put while Pulse changes the sprite.
    eng::Node* col = e.CreateNode(color + "Collider", root);
    col->SetTag(color);
    AddTrigger(col, 1.2f);
    return root;
  };
}

eng::Template MinionTemplate(int tier) {
  return [tier](eng::Engine& e) {
    eng::Node* root = e.CreateNode("Minion" + std::to_string(tier));
    root->Add<eng::ClipAnimation>([](eng::ClipAnimation& c) {
      // MinionLook compares against these two names, so renaming a clip here means renaming it
      // there.
      c.clips = {{"Appear", 0.5f, false, true}, {"MinionIdle", 1.0f, true, false}};
    });
    // Tiers 0, 1 and 2 give 2.0, 2.3 and 2.6; the trigger radius below is half of that.
    const float size = 2.0f + 0.3f * float(tier);
    // Starts at zero size so that the minion does not show at full size before MinionLook first
    // sets it.
    eng::SpriteRenderer* s =
        AddSprite(root, "minions/minion" + std::to_string(tier) + ".png", {0, 0}, kOrderBuff);
    root->Add<MinionLook>([&](MinionLook& m) {
      m.sprite = s;
      m.baseSize = size;
    });
    eng::Node* col = e.CreateNode("MinionCollider", root);
    col->SetTag("Minion");
    AddTrigger(col, size * 0.5f);
    return root;
  };
}

}  // namespace

namespace {
// One test for both the picture list and the template, so they agree on which skins carry a siren.
bool HasSiren(SkinList s) { return s == SkinList::Police || s == SkinList::Police_Bulletproof; }
}  // namespace

// Lists the skin's own pictures that SkinTemplate puts on the robot. A part added there from the
// skin's folder belongs here too. The preview and the shared fx pictures are not included.
std::vector<std::string> SkinPictures(SkinList s) {
  const std::string dir = "robots/" + SkinId(s) + "/";
  std::vector<std::string> p = {dir + "body.png", dir + "arm.png", dir + "cable.png", dir + "hand.png"};
  if (HasSiren(s)) p.push_back(dir + "siren_off.png");
  return p;
}

eng::Template SkinTemplate(SkinList s) {
  // A value outside the catalogue falls back to the first or last skin instead of reading past
  // kSkinNames.
  const int index = std::clamp(int(s), 0, int(kSkinNames.size()) - 1);
  return [index](eng::Engine& e) {
    const SkinList skin = SkinList(index);
    const std::string id = SkinId(skin);
    const std::string dir = "robots/" + id + "/";
    const bool police = HasSiren(skin);

    eng::Node* root = e.CreateNode(std::string("Zorbo_") + kSkinNames[size_t(index)]);
    root->Add<eng::Animator>([](eng::Animator& a) {
      // Puts the five flags in a known state before anything reads them.
      for (const char* b : {"Walking", "Grab", "Respawn", "Struggle", "Dead"}) a.SetBool(b, false);
    });

    // The robot's back is local +y: dust trails there.
    eng::Node* dustNode = e.CreateNode("Dust", root);
    dustNode->SetLocalPosition({0, 1.3f, 0});
    eng::SpriteRenderer* dust = AddSprite(dustNode, "fx/walk_dust.png", {2.6f, 1.8f}, kOrderDust);
    // Dust, glow and sparks start hidden; RobotLook receives their renderers below.
    dust->visible = false;

    eng::Node* glowNode = e.CreateNode("Glow", root);
    eng::SpriteRenderer* glow = AddSprite(glowNode, "fx/respawn.png", {3.2f, 3.2f}, kOrderGlow);
    glow->visible = false;

    eng::Node* bodyNode = e.CreateNode("Body", root);
    eng::SpriteRenderer* body =
        AddSprite(bodyNode, dir + "body.png", {kBodySize, kBodySize}, kOrderBody);

    // Stays null for skins without a siren, and RobotLook is handed that null.
    eng::SpriteRenderer* siren = nullptr;
    if (police) {
      // Placed under the body node, not the root, so the siren follows whatever moves the body.
      eng::Node* sirenNode = e.CreateNode("Siren", bodyNode);
      sirenNode->SetLocalPosition({0, 0.55f, 0});
      siren = AddSprite(sirenNode, dir + "siren_off.png", {1.3f, 0.65f}, kOrderSiren);
    }

    eng::Node* sparksNode = e.CreateNode("Sparks", root);
    eng::SpriteRenderer* sparks =
        AddSprite(sparksNode, "fx/struggle.png", {3.6f, 3.6f}, kOrderSparks);
    sparks->visible = false;

    // The hook: arm at the robot's front, cable along the arm's -y, hand at
    // the cable's far end. Scaling the cable by L carries the hand L * length out.
    eng::Node* arm = e.CreateNode("Grab_Arm_Right", root);
    arm->SetLocalPosition({0, -kShoulder, 0});
    // Centred on the node, so it reaches kArmLength to either side and its far end meets the
    // cable's start at -kArmLength.
    eng::SpriteRenderer* armSprite =
        AddSprite(arm, dir + "arm.png", {2 * kArmLength, 2 * kArmLength}, kOrderArm);

    eng::Node* cable = e.CreateNode("Grab_String", arm);
    cable->SetLocalPosition({0, -kArmLength, 0});
    // The cable is lengthened by its y scale, which its child, the hand, inherits. kRestCable must
    // not be zero, because the hand divides by it.
    cable->SetLocalScale({1, kRestCable, 1});
    CableLook* cableLook = cable->Add<CableLook>([&](CableLook& c) {
      c.sprite.path = dir + "cable.png";
      c.width = kCableWidth;
      c.length = kCableLength;
      // That picture is eight times as long as it is wide, so one tile is 0.42 * 8 = 3.36 long and
      // keeps its proportions.
      c.tileLength = kCableWidth * 8;  // the picture is 32x256
      c.order = kOrderCable;
    });

    eng::Node* hand = e.CreateNode("Grab_Hand", cable);
    hand->SetLocalPosition({0, -kCableLength, 0});
    // Cancels the cable's stretch: kRestCable * (1 / kRestCable) = 1. Whoever changes the cable's
    // scale has to change this with it; at a cable scale of 2 the hand needs 0.5, or its picture
    // comes out twice as long.
    hand->SetLocalScale({1, 1 / kRestCable, 1});
    // The pivot is the middle of one edge instead of the centre, so the hand hangs from the
    // cable's end.
    eng::SpriteRenderer* handSprite = AddSprite(hand, dir + "hand.png", {kHandSize, kHandSize},
                                                kOrderHand, {}, {0.5f, 1.0f});
    hand->Add<eng::CircleCollider>([](eng::CircleCollider& c) {
      c.radius = kHandRadius;
      // Moves the grabbing circle off the attachment point, further out along the cable's
      // direction.
      c.offset = {0, -kHandGrip};
      c.isTrigger = true;
    });
    hand->Add<ZorboGrabHand>();

    // Comes after the parts because it stores pointers to them. The resting length goes along with
    // the cable and hand nodes whose scales depend on it.
    root->Add<RobotLook>([&](RobotLook& l) {
      l.skinId = id;
      l.police = police;
      l.body = body;
      l.dust = dust;
      l.glow = glow;
      l.sparks = sparks;
      l.siren = siren;
      l.arm = armSprite;
      l.cable = cableLook;
      l.hand = handSprite;
      l.bodyNode = bodyNode;
      l.cableNode = cable;
      l.handNode = hand;
      l.restLength = kRestCable;
    });
    return root;
  };
}

// The place in the list equals the SkinList value, so a skin can serve as the index.
std::vector<eng::Template> AllSkinTemplates() {
  std::vector<eng::Template> out;
  for (size_t i = 0; i < kSkinNames.size(); ++i) out.push_back(SkinTemplate(SkinList(int(i))));
  return out;
}

eng::Sprite SkinPreview(SkinList s) { return {"robots/" + SkinId(s) + "/preview.png"}; }

eng::Template ShieldTemplate() {
  return [](eng::Engine& e) {
    eng::Node* root = e.CreateNode("Shield");
    // Slightly see-through, so the robot beneath stays visible. Pulse changes size and rotation
    // but not colour, so the 0.85 alpha lasts.
    eng::SpriteRenderer* s =
        AddSprite(root, "fx/shield.png", {4.4f, 4.4f}, kOrderShield, {1, 1, 1, 0.85f});
    root->Add<Pulse>([&](Pulse& p) {
      p.sprite = s;
      p.baseSize = 4.4f;
      p.amount = 0.05f;
      p.hz = 3.0f;
    });
    return root;
  };
}

eng::Template FlashEffectTemplate() {
  return [](eng::Engine& e) {
    eng::Node* root = e.CreateNode("FlashEffect");
    eng::SpriteRenderer* s = AddSprite(root, "fx/flash.png", {2.5f, 2.5f}, kOrderFlash);
    root->Add<FlashBurst>([&](FlashBurst& f) { f.sprite = s; });
    return root;
  };
}

eng::Template GoldSparkleTemplate() {
  return [](eng::Engine& e) {
    eng::Node* root = e.CreateNode("GoldSparkle");
    // Reuses the flash picture with a gold tint, one order below the digits so that the number
    // stays readable on top.
    eng::SpriteRenderer* s =
        AddSprite(root, "fx/flash.png", {1.5f, 1.5f}, kOrderGold - 1, eng::Color::FromBytes(255, 216, 74));
    root->Add<FlashBurst>([&](FlashBurst& f) {
      f.sprite = s;
      f.fromSize = 1.5f;
      f.growth = 2.0f;
    });
    return root;
  };
}

eng::Template BlueBuffTemplate() { return BuffTemplate("Blue"); }
eng::Template RedBuffTemplate() { return BuffTemplate("Red"); }

// The place in the list is the tier, which also picks the picture and the size.
std::vector<eng::Template> MinionTemplates() {
  return {MinionTemplate(0), MinionTemplate(1), MinionTemplate(2)};
}

// Makes the nodes shared by human and computer fighters and returns them without a controller; the
// caller adds one to rig.pivot.
FighterRig BuildRobotRig(eng::Engine& e, const std::string& nodeName, int playerNumber,
                         const FighterTuning& t) {
  FighterRig rig;
  // Player 2 (the bottom seat) stands at 180 degrees; player 1 and the computer at 0.
  eng::Node* pivot = rig.pivot = e.CreateNode(nodeName);
  // The holder sits at (0, pivotRadius) under the pivot, so half a turn carries it to (0,
  // -pivotRadius), the bottom seat. A robot's front is local -y, so both seats face the centre.
  pivot->SetLocalRotation(playerNumber == 2 ? 180.0f : 0.0f);

  eng::Node* holder = rig.holder = e.CreateNode("Zorboquix", pivot);
  holder->SetTag("Player");
  holder->SetLocalPosition({0, t.pivotRadius, 0});
  holder->Add<eng::CircleCollider>([](eng::CircleCollider& c) {
    c.radius = kBodyRadius;
    // A solid collider, unlike the triggers used for the hand, buffs, minions and zones.
    c.isTrigger = false;
  });

  // The holder's own two children come first: the skin instance is child 2.
  eng::Node* shadow = e.CreateNode("Shadow", holder);
  shadow->Add<eng::ShapeRenderer>([](eng::ShapeRenderer& s) {
    s.order = kOrderShadow;
    s.paint = [](eng::Renderer& r, const eng::Node&) {
      r.FillCircle({0, 0.25f}, 1.75f, {0, 0, 0, 0.35f});
    };
  });
  // Blue marks the bottom seat, red the top one.
  const eng::Color mark = playerNumber == 2 ? eng::Color::FromBytes(80, 150, 255, 200)
                                            : eng::Color::FromBytes(255, 86, 86, 200);
  eng::Node* marker = e.CreateNode("BodyMarker", holder);
  marker->Add<eng::ShapeRenderer>([mark](eng::ShapeRenderer& s) {
    s.order = kOrderMarker;
    s.paint = [mark](eng::Renderer& r, const eng::Node&) { r.Ring({0, 0}, 1.85f, 0.16f, mark); };
  });

  // Buff auras ride under the marker so they keep out of the holder's child list.
  eng::Node* blue = rig.blueEffect = e.CreateNode("BlueEffect", marker);
  eng::SpriteRenderer* blueSprite = AddSprite(blue, "fx/blue_aura.png", {4.2f, 4.2f}, kOrderAura);
  // At 90 degrees per second the blue aura turns once in 4 seconds; the red one, at -120, turns
  // the other way in 3. Both start switched off, and the rig keeps their nodes for the controller.
  blue->Add<Pulse>([&](Pulse& p) { p.sprite = blueSprite; p.baseSize = 4.2f; p.spin = 90; });
  blue->SetActive(false);
  eng::Node* red = rig.redEffect = e.CreateNode("RedEffect", marker);
  eng::SpriteRenderer* redSprite = AddSprite(red, "fx/red_aura.png", {4.8f, 4.8f}, kOrderAura);
  red->Add<Pulse>([&](Pulse& p) { p.sprite = redSprite; p.baseSize = 4.8f; p.spin = -120; });
  red->SetActive(false);

  // The aim pointer stands where the holder stands at home; its rotation is
  // set outright in world space by the swing.
  eng::Node* pointer = rig.pointer = e.CreateNode("GrabPointer", pivot);
  pointer->SetLocalPosition({0, t.pivotRadius, 0});
  eng::Node* arrow = e.CreateNode("PointerArrow", pointer);
  // The offset lies under the pointer node, so turning that node swings the arrow round the
  // robot's home place at a distance of 3.8.
  arrow->SetLocalPosition({0, -kPointerAhead, 0});
  rig.pointerSprite = AddSprite(arrow, "fx/aim_pointer.png", {1.3f, 2.8f}, kOrderPointer,
                                eng::Color::FromBytes(0, 255, 234, 255));
  return rig;
}

namespace {

// The scene values both fighters share.
void WireFighter(ZorboFighter& c, const FighterRig& rig, int playerNumber, const FighterTuning& t) {
  // Copies the shared values into either kind of controller. Cooldown widgets and AI settings are
  // left to the two callers, since only one kind has each.
  c.Zorboquix = rig.holder;
  c.PlayerNumber = playerNumber;
  c.rotateVelocity = t.rotateVelocity;
  c.clampAngle = t.clampAngle;
  c.flashDistance = t.flashDistance;
  c.flashCoolTime = t.flashCoolTime;
  c.flashEffectPrefab = FlashEffectTemplate();
  c.GrabPointer = rig.pointer;
  c.GrabPointerSprite = rig.pointerSprite;
  c.grabCoolTime = t.grabCoolTime;
  c.shieldPrefab = ShieldTemplate();
  c.RespawnTime = t.RespawnTime;
  c.InvincibleTime = t.InvincibleTime;
  c.BuffDurationTime = t.BuffDurationTime;
  c.BlueEffect = rig.blueEffect;
  c.RedEffect = rig.redEffect;
}

}  // namespace

// Builds a complete human-controlled fighter: the rig, the controller with its cooldown widgets,
// and keyboard input on the same pivot. It returns the controller, from which AddPredictableZones
// reaches the pivot node.
PlayerController* BuildFighterRig(eng::Engine& e, const std::string& nodeName, int playerNumber,
                                  const FighterTuning& t, const FighterUi& ui) {
  FighterRig rig = BuildRobotRig(e, nodeName, playerNumber, t);
  PlayerController* pc = rig.pivot->Add<PlayerController>([&](PlayerController& c) {
    WireFighter(c, rig, playerNumber, t);
    c.GrabCoolTimer = ui.GrabCoolTimer;
    c.FlashCoolTimer = ui.FlashCoolTimer;
    c.GrabCoolText = ui.GrabCoolText;
    c.FlashCoolText = ui.FlashCoolText;
  });
  rig.pivot->Add<KeyboardInput>();
  return pc;
}

AiController* AddComputerFighter(const FighterRig& rig, const FighterTuning& t, PlayerController* human) {
  return rig.pivot->Add<AiController>([&](AiController& c) {
    // The computer gets number 0, apart from the human seats 1 and 2. The rig was built earlier,
    // so this number does not turn it.
    WireFighter(c, rig, 0, t);
    c.player = human;
    c.aimRayStart = kAimRayStart;
    c.aimRayLength = kAimRayLength;
  });
}

// Puts the component on the human's own node and hands it the turning nodes from
// BuildLookAheadZones, which must therefore be built first.
PlayerPredictableZones* AddPredictableZones(PlayerController* human, const LookAheadZones& z) {
  return human->node()->Add<PlayerPredictableZones>([&](PlayerPredictableZones& p) {
    p.ifPlayerFlash = z.ifPlayerFlash;
    p.ifPlayerMove = z.ifPlayerMove;
  });
}

LookAheadZones BuildLookAheadZones(eng::Engine& e, eng::Node* pivot, const FighterTuning& t) {
  // Each zone turns about the pivot's origin; its collider lies where the
  // robot's body lies on the arc.
  auto zone = [&](const char* tag) {
    // The turning node stays at the pivot's origin and the collider hangs pivotRadius away, so a
    // rotation alone moves the zone along the arc: 180 degrees takes (0, R) to (0, -R).
    eng::Node* turn = e.CreateNode(tag, pivot);
    eng::Node* col = e.CreateNode(std::string(tag) + "Collider", turn);
    col->SetTag(tag);
    col->SetLocalPosition({0, t.pivotRadius, 0});
    AddTrigger(col, kBodyRadius);
    // Returns the turning node, not the collider, because rotating it is what moves the zone.
    return turn;
  };
  LookAheadZones z;
  z.ifPlayerFlash = zone("IfPlayerFlash");
  z.ifPlayerMove = zone("IfPlayerMove");
  return z;
}

// Same order as AllSkinTemplates, so one index fits both lists.
std::vector<eng::Sprite> AllSkinPreviews() {
  std::vector<eng::Sprite> out;
  for (size_t i = 0; i < kSkinNames.size(); ++i) out.push_back(SkinPreview(SkinList(int(i))));
  return out;
}

eng::Template GoldEffectTemplate() {
  return [](eng::Engine& e) {
    // Built in local units and scaled up as a whole: the word's English place
    // is (0.48, 0, 0) in these units.
    constexpr float kScale = 3.0f;
    constexpr int kSlots = 5;
    const eng::Vec2 kDigitSize{0.3f, 0.4f};
    eng::Node* root = e.CreateNode("GoldEffect");
    root->SetLocalScale({kScale, kScale, 1});
    std::vector<eng::SpriteRenderer*> slots;
    for (int k = 0; k < kSlots; ++k) {
      eng::Node* n = e.CreateNode("Slot" + std::to_string(k), root);
      // Slot 0 is nearest the word and higher slots go left: slot 4 is at -0.17 - 1.2 = -1.37. The
      // step equals the digit width, so neighbours touch without overlapping. After scaling by 3 a
      // digit measures 0.9 by 1.2.
      n->SetLocalPosition({-0.17f - 0.3f * float(k), 0, 0});
      slots.push_back(AddSprite(n, "", kDigitSize, kOrderGold));
    }
    eng::Node* word = e.CreateNode("GoldText", root);
    word->SetLocalPosition({0.38f, 0, 0});  // the Korean place; the English word is wider
    eng::SpriteRenderer* wordSprite = AddSprite(word, "", {0.9f, 0.4f}, kOrderGold);
    root->Add<GoldTextEffect>([&](GoldTextEffect& g) {
      // The index is the digit itself, so Number[7] shows 7.
      for (int i = 0; i < 10; ++i) g.Number[size_t(i)] = {"ui/digits/" + std::to_string(i) + ".png"};
      g.plus = {"ui/digits/plus.png"};
      g.Numbers = slots;
      g.goldEffectPrefab = GoldSparkleTemplate();
      g.GoldText = wordSprite;
      // Korean comes first and English second; swapping them would show the wrong language's word.
      g.GoldTextImg = {eng::Sprite{"ui/gold_kr.png"}, eng::Sprite{"ui/gold_en.png"}};
    });
    return root;
  };
}
