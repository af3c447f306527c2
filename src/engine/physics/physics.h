#pragma once
// 2D circle colliders on Box2D. Each collider is a dynamic body (no gravity,
// fixed rotation) with one sensor fixture, moved to its node before every step.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"

class b2World;
class b2Body;

namespace eng {

class Physics;

class CircleCollider : public Component {
 public:
  float radius = 0.5f;   // in the node's local units; scaled by the world scale
  Vec2 offset{};         // centre in the node's local space
  bool isTrigger = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  Vec2 WorldCenter() const;
  float WorldRadius() const;
  // Enabled, on an active live node.
  bool Touchable() const;

 private:
  friend class Physics;
  b2Body* body_ = nullptr;
  float bodyRadius_ = -1;
  bool bodyTrigger_ = false;  // isTrigger as the fixture's filter knows it
  Vec2 bodyPos_{};
  // The pose clock, radius and offset the body was last placed from: while
  // none moved, neither did the body.
  bool placed_ = false;
  uint64_t placedAt_ = 0;
  float placedRadius_ = 0;
  Vec2 placedOffset_{};
};

struct RayHit {
  CircleCollider* collider = nullptr;
  Node* node = nullptr;
  Vec2 point{};
  float distance = 0;
};

class Physics {
 public:
  explicit Physics(Engine& e);
  ~Physics();

  // One fixed step: move bodies to their nodes, step the world, then deliver
  // the begun trigger contacts to both sides.
  void Step(float dt);

  // Rays see triggers too; disabled colliders are never hit. A ray starting
  // inside a collider hits it at distance 0.
  std::optional<RayHit> Raycast(Vec2 origin, Vec2 dir, float maxDistance) const;
  std::vector<RayHit> RaycastAll(Vec2 origin, Vec2 dir, float maxDistance) const;  // nearest first

  void Register(CircleCollider* c);
  void Unregister(CircleCollider* c);
  int ColliderCount() const { return int(colliders_.size()); }
  int ContactCount() const;  // pairs whose boxes overlap (for benchmarks)

 private:
  struct Listener;
  void SyncBody(CircleCollider* c);
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  std::vector<CircleCollider*> colliders_;
};

}  // namespace eng
