/*
 * Shows the robot's state from the Animator's flags, read afresh each frame, with timers for the
 * fade, walk and siren. CableLook fills the cable with repeated pictures. RobotLook sets the
 * body's pose as absolute values, so offsets do not build up from frame to frame, and Dead
 * overrides walking, struggling, dust, sparks and the hook parts.
 */
#include "fighters/robot_look.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace {

constexpr float kFadeIn = 0.34f;         // matches the respawn wait
constexpr float kGlowTime = 0.7f;
constexpr float kWalkBobHz = 2.2f;
constexpr float kWalkTilt = 6.0f;        // degrees
constexpr float kShake = 0.12f;          // world units
constexpr float kSirenBlink = 0.12f;     // seconds per half blink

}  // namespace

void CableLook::Draw(eng::Renderer& r) {
  if (!node()) return;
  const float scaleY = node()->WorldScale().y;
  const float world = length * scaleY;
  // Written as negated tests so that NaN is rejected too, along with zero and negative sizes.
  if (!(world > 1e-3f) || !(tileLength > 0)) return;
  // A whole number of pictures, each stretched a little to fit exactly.
  const int n = std::max(1, int(std::lround(world / tileLength)));
  // The tile is in local units: a length of 2.6 at scale 2 is 5.2 in the world, so with a
  // tileLength of 1 five tiles of 0.52 are drawn.
  const float tile = length / float(n);
  for (int k = 0; k < n; ++k)
    r.Image(sprite, {0, -(float(k) + 0.5f) * tile}, {width, tile}, color);
}

void RobotLook::Awake() {
  anim_ = node()->Get<eng::Animator>();
  if (cableNode && cableNode->LocalScale().y <= 0) {
    cableNode->SetLocalScale({1, restLength, 1});
    // Undoes the cable's scale for a hand hanging below it: 0.25 times 4 is 1.
    if (handNode) handNode->SetLocalScale({1, 1 / restLength, 1});
  }
}

void RobotLook::Update() {
  if (!anim_) anim_ = node()->Get<eng::Animator>();
  const bool walking = anim_ && anim_->GetBool("Walking");
  const bool grab = anim_ && anim_->GetBool("Grab");
  const bool respawn = anim_ && anim_->GetBool("Respawn");
  const bool struggle = anim_ && anim_->GetBool("Struggle");
  const bool dead = anim_ && anim_->GetBool("Dead");
  const float dt = float(engine().DeltaTime());
  const float now = float(engine().time().time);

  // Respawn: fade in under a growing glow ring.
  if (respawn && !wasRespawn_) respawnTime_ = 0;
  // Only the frame on which Respawn turns on restarts the timer, so the fade and glow run on after
  // the flag drops.
  wasRespawn_ = respawn;
  respawnTime_ += dt;
  const float fade = std::min(1.0f, respawnTime_ / kFadeIn);
  if (glow) {
    const bool on = respawnTime_ < kGlowTime;
    glow->visible = on;
    if (on) {
      const float k = respawnTime_ / kGlowTime;
      // Over 0.7 seconds the ring fades from 1 to 0 while growing from 3.2 to 5.6.
      glow->color.a = 1.0f - k;
      glow->size = {3.2f + 2.4f * k, 3.2f + 2.4f * k};
    }
  }

  // Body: bob and tilt while walking, shake while struggling.
  if (walking && !struggle && !dead) walkPhase_ += dt * kWalkBobHz * 2 * eng::kPi;
  if (bodyNode) {
    eng::Vec3 p{0, 0, 0};
    float rot = 0;
    if (struggle && !dead) {
      p.x = kShake * eng::Sin(now * 61.0f);
      p.y = kShake * eng::Sin(now * 47.0f + 1.3f);
      rot = 4.0f * eng::Sin(now * 53.0f);
    } else if (walking && !dead) {
      rot = kWalkTilt * eng::Sin(walkPhase_);
      // The absolute value gives two hops for each full tilt to and fro.
      p.y = 0.08f * std::abs(eng::Sin(walkPhase_));
    }
    bodyNode->SetLocalPosition(p);
    bodyNode->SetLocalRotation(rot);
  }
  if (!pathsMade_ || skinId != pathsOf_) {  // the pictures' paths, made once per skin
    pathsMade_ = true;
    pathsOf_ = skinId;
    const std::string dir = "robots/" + skinId;
    bodyPath_ = dir + "/body.png";
    deadPath_ = dir + "/dead.png";
    sirenOnPath_ = dir + "/siren_on.png";
    sirenOffPath_ = dir + "/siren_off.png";
  }
  if (body) {
    body->sprite.path = dead ? deadPath_ : bodyPath_;
    const float shade = dead ? 0.55f : 1.0f;
    body->color = {shade, shade, shade, dead ? 0.85f : fade};
  }
  if (dust) {
    dust->visible = walking && !struggle && !dead;
    // Twice the walking phase pulses the dust once per hop, between 0.2 and 0.7.
    dust->color.a = 0.45f + 0.25f * eng::Sin(walkPhase_ * 2);
  }
  if (sparks) {
    sparks->visible = struggle && !dead;
    if (sparks->node()) sparks->node()->SetLocalRotation(std::fmod(now * 720.0f, 360.0f));
  }

  // Arm, cable and hand: hidden on a broken robot; the arm reaches out while
  // the hook flies.
  const float alpha = dead ? 0.0f : fade;
  if (arm) {
    arm->visible = !dead;
    arm->color.a = alpha;
  }
  if (cable) {
    cable->visible = !dead;
    cable->color.a = alpha;
  }
  if (hand) {
    hand->visible = !dead;
    hand->color.a = alpha;
  }

  // Police siren blinks while the hook is out.
  if (siren) {
    siren->visible = police && !dead;
    if (grab) sirenTime_ += dt;
    else sirenTime_ = 0;
    // Lit in even slices of 0.12 seconds: at 0.05 the slice is 0 and it is on, at 0.15 the slice
    // is 1 and it is off.
    const bool on = grab && int(sirenTime_ / kSirenBlink) % 2 == 0;
    siren->sprite.path = on ? sirenOnPath_ : sirenOffPath_;
    siren->color.a = alpha;
  }
}
