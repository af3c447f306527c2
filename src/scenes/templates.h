#pragma once
// Scene templates of the arenas: the robots of every skin, the shield and flash
// effects, the buffs and minions, and the rig of one human fighter.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "fighters/arena_geometry.h"

enum class SkinList : int32_t;
class AiController;
class PlayerController;
class PlayerPredictableZones;

// Robot of that skin: root named "Zorbo_<Skin>" with the Animator and the robot
// look; "Grab_Arm_Right" > "Grab_String" > "Grab_Hand" (trigger + ZorboGrabHand).
eng::Template SkinTemplate(SkinList s);
std::vector<eng::Template> AllSkinTemplates();  // 22, catalogue order
// The skin's portrait for choosers and shop cards.
eng::Sprite SkinPreview(SkinList s);
// The pictures a robot of the skin shows as it comes in (not its effects).
std::vector<std::string> SkinPictures(SkinList s);
eng::Template ShieldTemplate();
eng::Template FlashEffectTemplate();            // removes itself
eng::Template BlueBuffTemplate();               // child collider tagged "Blue"
eng::Template RedBuffTemplate();                // child collider tagged "Red"
std::vector<eng::Template> MinionTemplates();   // tiers 0, 1, 2; child tagged "Minion"
eng::Template GoldEffectTemplate();             // the floating gold gain (GoldTextEffect)
eng::Template GoldSparkleTemplate();            // left where a gold gain starts; removes itself
std::vector<eng::Sprite> AllSkinPreviews();     // ready-panel portraits, catalogue order

// Hook geometry of every skin, world units at scale 1, along the robot's
// front (local -y) from the body centre.
constexpr float kCableLength = 21.5f;   // full reach is 1.2 times this
constexpr float kShoulder = 0.45f;      // "Grab_Arm_Right" sits here
constexpr float kArmLength = 0.6f;      // shoulder to the arm's tip, where the cable starts
constexpr float kArmFront = kShoulder + kArmLength;
constexpr float kHandSize = 1.5f;       // hand picture, its wrist on the cable's end
constexpr float kHandGrip = kHandSize * 140.0f / 256.0f;  // claw centre past the wrist
constexpr float kHandRadius = 1.0f;     // trigger around the claw centre
constexpr float kBodyRadius = 1.4f;
constexpr float kRestCable = 0.04f;     // cable scale at rest: the claw just clear of the body
// The computer's aim ray starts just beyond its own body and reaches as far as
// the hook's trigger can: arm, full cable, claw and the trigger round it.
constexpr float kAimRayStart = kBodyRadius + 0.1f;
constexpr float kAimRayLength = kArmFront + 1.2f * kCableLength + kHandGrip + kHandRadius - kAimRayStart;

// The fighter's scene values, in one place.
struct FighterTuning {
  float rotateVelocity = 40;     // degrees per second along the arc
  float clampAngle = 35;         // degrees either way from home
  float flashDistance = 20;      // degrees per flash
  float flashCoolTime = 6;       // seconds
  float grabCoolTime = 1.5f;     // seconds
  float RespawnTime = 2.5f;      // seconds dead
  float InvincibleTime = 1.5f;   // seconds of shield
  float BuffDurationTime = 10;   // seconds
  float pivotRadius = arena_geometry::kArcRadius;  // where the holder stands from the arena centre
};

struct FighterUi {
  eng::Image* GrabCoolTimer = nullptr;
  eng::Image* FlashCoolTimer = nullptr;
  eng::Text* GrabCoolText = nullptr;
  eng::Text* FlashCoolText = nullptr;
};

// The nodes of one fighter, before its controller is added.
struct FighterRig {
  eng::Node* pivot = nullptr;
  eng::Node* holder = nullptr;
  eng::Node* pointer = nullptr;
  eng::SpriteRenderer* pointerSprite = nullptr;
  eng::Node* blueEffect = nullptr;
  eng::Node* redEffect = nullptr;
};
FighterRig BuildRobotRig(eng::Engine& e, const std::string& nodeName, int playerNumber,
                         const FighterTuning& t);

// The human fighter's two look-ahead zones under its pivot, each a turning node
// with a trigger collider tagged "IfPlayerFlash" / "IfPlayerMove".
struct LookAheadZones {
  eng::Node* ifPlayerFlash = nullptr;
  eng::Node* ifPlayerMove = nullptr;
};
LookAheadZones BuildLookAheadZones(eng::Engine& e, eng::Node* pivot, const FighterTuning& t);

// Builds the pivot (named nodeName, e.g. "Player1") at the origin; the holder
// "Zorboquix" (tag "Player", body collider) with its own children "Shadow" and
// "BodyMarker" first, so the skin instance becomes child 2; the aim pointer
// "GrabPointer" under the pivot with its sprite; the blue and red effects
// (inactive); then PlayerController and KeyboardInput wired to them.
PlayerController* BuildFighterRig(eng::Engine& e, const std::string& nodeName,
                                  int playerNumber, const FighterTuning& t,
                                  const FighterUi& ui);

// The computer fighter (number 0, home at 0 degrees) on a rig from
// BuildRobotRig whose pivot carries the tag "Computer", playing `human`.
AiController* AddComputerFighter(const FighterRig& rig, const FighterTuning& t, PlayerController* human);
// The human's PlayerPredictableZones turning the zones of BuildLookAheadZones.
PlayerPredictableZones* AddPredictableZones(PlayerController* human, const LookAheadZones& z);
