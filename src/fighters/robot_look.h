#pragma once
// Poses the robot art from the skin's Animator, as the robot's animation:
// walking bob and dust, the arm and cable out while grabbing (the fighter winds
// the cable back in), the respawn glow and fade-in, struggle shake and sparks,
// the broken body when dead, and the police siren while grabbing.
#include <string>

#include "engine/core/animation.h"
#include "engine/core/node.h"
#include "engine/draw/render.h"

// The hook's cable: the cable picture repeated along the node's -y at its
// own proportions however far the cable is stretched.
class CableLook : public eng::Drawable {
 public:
  eng::Sprite sprite;
  eng::Color color{};
  float width = 0.4f;     // world units
  float length = 1;       // local units at scale 1
  float tileLength = 3;   // world units of one picture
  void Draw(eng::Renderer& r) override;
};

class RobotLook : public eng::Component {
 public:
  // Set by the skin template.
  std::string skinId;        // asset folder under robots/
  bool police = false;       // has a siren
  eng::SpriteRenderer* body = nullptr;
  eng::SpriteRenderer* dust = nullptr;
  eng::SpriteRenderer* glow = nullptr;
  eng::SpriteRenderer* sparks = nullptr;
  eng::SpriteRenderer* siren = nullptr;
  eng::SpriteRenderer* arm = nullptr;
  CableLook* cable = nullptr;
  eng::SpriteRenderer* hand = nullptr;
  eng::Node* bodyNode = nullptr;       // shaken and tilted; colliders are elsewhere
  eng::Node* cableNode = nullptr;      // "Grab_String"
  eng::Node* handNode = nullptr;       // "Grab_Hand"
  float restLength = 0.1f;             // cable scale of the arm at rest

  void Awake() override;
  void Update() override;

 private:
  eng::Animator* anim_ = nullptr;
  float walkPhase_ = 0;
  float respawnTime_ = 1e3f;  // long past: no glow until a respawn
  float sirenTime_ = 0;
  bool wasRespawn_ = false;
  bool pathsMade_ = false;
  std::string pathsOf_;  // the skin the paths below are of
  std::string bodyPath_, deadPath_, sirenOnPath_, sirenOffPath_;
};
