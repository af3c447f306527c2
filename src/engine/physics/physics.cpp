#include "engine/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"

namespace eng {

// ---------------------------------------------------------------- collider

void CircleCollider::Awake() { engine().physics().Register(this); }
void CircleCollider::OnEnable() {}
void CircleCollider::OnDisable() {
  // Stop touching at once; the body comes back at the next step when live again.
  if (body_) body_->SetEnabled(false);
}
void CircleCollider::OnDestroy() { engine().physics().Unregister(this); }

Vec2 CircleCollider::WorldCenter() const { return node()->TransformPoint(offset); }

float CircleCollider::WorldRadius() const {
  Vec2 s = node()->WorldScale();
  return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

bool CircleCollider::Touchable() const { return IsActiveAndEnabled(); }

// ---------------------------------------------------------------- contacts

struct Physics::Listener : public b2ContactListener {
  struct Pair {
    CircleCollider* a;
    CircleCollider* b;
  };
  std::vector<Pair> begun;
  void BeginContact(b2Contact* contact) override {
    auto* a = reinterpret_cast<CircleCollider*>(contact->GetFixtureA()->GetUserData().pointer);
    auto* b = reinterpret_cast<CircleCollider*>(contact->GetFixtureB()->GetUserData().pointer);
    if (a && b) begun.push_back({a, b});
  }
};

// ---------------------------------------------------------------- world

namespace {
// Two plain colliders never report a contact, so Box2D need not pair them.
constexpr uint16_t kPlainBit = 0x1, kTriggerBit = 0x2;
// Box2D works in its own units: world units times this. Its broad phase gives
// every box a fixed margin (0.1 of its units); at a quarter scale that margin is
// 0.4 world units, so a collider walking a few units a second re-enters the tree
// every few steps instead of every step. Contacts are exact circle tests either way.
constexpr float kScale = 0.25f;

b2Filter FilterFor(bool trigger) {
  b2Filter f;
  f.categoryBits = trigger ? kTriggerBit : kPlainBit;
  f.maskBits = trigger ? (kPlainBit | kTriggerBit) : kTriggerBit;
  return f;
}
}  // namespace

Physics::Physics(Engine&)
    : world_(std::make_unique<b2World>(b2Vec2(0, 0))),
      listener_(std::make_unique<Listener>()) {
  world_->SetContactListener(listener_.get());
}

Physics::~Physics() {
  world_->SetContactListener(nullptr);
  for (CircleCollider* c : colliders_) c->body_ = nullptr;
  world_.reset();
}

void Physics::Register(CircleCollider* c) {
  if (c->body_) return;
  b2BodyDef bd;
  bd.type = b2_dynamicBody;
  bd.gravityScale = 0;
  bd.fixedRotation = true;
  bd.allowSleep = false;
  Vec2 p = c->WorldCenter();
  bd.position.Set(p.x * kScale, p.y * kScale);
  bd.enabled = false;  // switched on by the first step that finds it live
  c->body_ = world_->CreateBody(&bd);
  b2CircleShape shape;
  c->bodyRadius_ = std::max(c->WorldRadius(), 1e-4f);
  shape.m_radius = c->bodyRadius_ * kScale;
  b2FixtureDef fd;
  fd.shape = &shape;
  fd.isSensor = true;
  fd.density = 1;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
  fd.filter = FilterFor(c->isTrigger);
  c->bodyTrigger_ = c->isTrigger;
  c->bodyPos_ = p;
  c->body_->CreateFixture(&fd);
  colliders_.push_back(c);
}

void Physics::Unregister(CircleCollider* c) {
  auto it = std::find(colliders_.begin(), colliders_.end(), c);
  if (it != colliders_.end()) colliders_.erase(it);
  if (c->body_) {
    world_->DestroyBody(c->body_);
    c->body_ = nullptr;
  }
  // Contacts still waiting for delivery must not name it.
  auto& v = listener_->begun;
  v.erase(std::remove_if(v.begin(), v.end(),
                         [c](const Listener::Pair& p) { return p.a == c || p.b == c; }),
          v.end());
}

void Physics::SyncBody(CircleCollider* c) {
  if (!c->body_) return;
  bool live = c->Touchable();
  if (!live) {
    if (c->body_->IsEnabled()) c->body_->SetEnabled(false);
    return;
  }
  // Placed again only when the node or an ancestor moved, or the radius or
  // the offset changed, since the last time: most colliders stand still.
  Node* n = c->node();
  const bool moved = !c->placed_ || n->PosedAt() > c->placedAt_ || c->radius != c->placedRadius_ ||
                     c->offset != c->placedOffset_;
  Affine m;
  bool resized = false;
  if (moved) {
    c->placed_ = true;
    c->placedAt_ = n->PoseClock();
    c->placedRadius_ = c->radius;
    c->placedOffset_ = c->offset;
    // One world matrix gives both the centre and the scale.
    m = n->WorldMatrix();
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    float r = std::max(c->radius * std::max(sx, sy), 1e-4f);
    resized = r != c->bodyRadius_;
    if (resized) {
      // Resize in place: the fixture and its touching contacts stay, so a growing
      // trigger does not begin its contacts again. SetTransform below refreshes
      // the broad-phase box.
      c->bodyRadius_ = r;
      c->body_->GetFixtureList()->GetShape()->m_radius = r * kScale;
    }
  }
  if (c->isTrigger != c->bodyTrigger_) {
    c->bodyTrigger_ = c->isTrigger;
    c->body_->GetFixtureList()->SetFilterData(FilterFor(c->isTrigger));
  }
  if (moved) {
    Vec2 p = m.Apply(c->offset);
    if (p != c->bodyPos_ || resized) {
      c->bodyPos_ = p;
      c->body_->SetTransform(b2Vec2(p.x * kScale, p.y * kScale), 0);
    }
  }
  if (!c->body_->IsEnabled()) c->body_->SetEnabled(true);
}

void Physics::Step(float dt) {
  for (size_t i = 0; i < colliders_.size(); ++i) SyncBody(colliders_[i]);
  listener_->begun.clear();
  // Bodies never move by themselves (they are placed on their nodes above), so
  // the world steps with zero time: Box2D still finds new pairs and updates the
  // touching state of every contact, and skips the island solver entirely.
  (void)dt;
  world_->Step(0.0f, 1, 1);
  std::vector<Listener::Pair> begun = std::move(listener_->begun);
  listener_->begun.clear();
  auto stillRegistered = [this](CircleCollider* c) {
    return std::find(colliders_.begin(), colliders_.end(), c) != colliders_.end();
  };
  for (auto& p : begun) {
    if (!p.a->isTrigger && !p.b->isTrigger) continue;
    // Each side is checked right before it hears of the contact: the other
    // side's handler may have destroyed or switched off either collider.
    for (int side = 0; side < 2; ++side) {
      CircleCollider* self = side == 0 ? p.a : p.b;
      CircleCollider* other = side == 0 ? p.b : p.a;
      if (!stillRegistered(self) || !stillRegistered(other)) break;
      if (!self->Touchable() || !other->Touchable()) break;
      Node* n = self->node();
      Node* on = other->node();
      for (size_t i = 0; i < n->Components().size(); ++i) {
        Component* comp = n->Components()[i].get();
        if (n->IsDestroyed() || !n->ActiveInHierarchy()) break;
        if (comp->Enabled()) comp->OnTriggerEnter(on);
      }
    }
  }
}

int Physics::ContactCount() const { return world_->GetContactCount(); }

// ---------------------------------------------------------------- rays

std::vector<RayHit> Physics::RaycastAll(Vec2 origin, Vec2 dir, float maxDistance) const {
  std::vector<RayHit> hits;
  Vec2 d = dir.Normalized();
  if (d.x == 0 && d.y == 0) return hits;
  if (!(maxDistance >= 0)) return hits;
  for (CircleCollider* c : colliders_) {
    if (!c->Touchable()) continue;
    Vec2 center = c->WorldCenter();
    float r = c->WorldRadius();
    Vec2 m = origin - center;
    float cc = m.Dot(m) - r * r;
    if (cc <= 0) {  // starts inside
      hits.push_back({c, c->node(), origin, 0});
      continue;
    }
    float b = m.Dot(d);
    if (b > 0) continue;  // outside and pointing away
    float disc = b * b - cc;
    if (disc < 0) continue;
    float t = -b - std::sqrt(disc);
    if (t < 0) t = 0;
    if (t > maxDistance) continue;
    hits.push_back({c, c->node(), origin + d * t, t});
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
  return hits;
}

std::optional<RayHit> Physics::Raycast(Vec2 origin, Vec2 dir, float maxDistance) const {
  auto all = RaycastAll(origin, dir, maxDistance);
  if (all.empty()) return std::nullopt;
  return all.front();
}

}  // namespace eng
