/*
 * Links nodes into a tree, switches nodes and components on and off, and turns local transforms
 * into world and drawn ones. Only local position, rotation and scale are stored; world values are
 * worked out on each call by walking the parent links. Setters call Moving before they write,
 * which saves the transform the game frame began with and advances the shared pose clock.
 * DrawMatrix later blends from that saved transform to the current one. Changes of active state or
 * parent are reported to the engine, since cached active answers hang on its epoch.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/trace.h"

namespace eng {

std::string MsgArgToString(const MsgArg& a) {
  struct V {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const {
      char buf[48];
      std::snprintf(buf, sizeof buf, "%g", double(f));
      return buf;
    }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(Node* n) const { return n ? n->Name() : "null"; }
    // Value 5 at (1, 2.5, 0) gives "5@(1,2.5,0)".
    std::string operator()(const ValueAt& v) const {
      char buf[96];
      std::snprintf(buf, sizeof buf, "%d@(%g,%g,%g)", v.value, double(v.pos.x), double(v.pos.y),
                    double(v.pos.z));
      return buf;
    }
  };
  return std::visit(V{}, a);
}

// ---- Component

void Component::SetEnabled(bool on) {
  if (on == enabled_) return;
  // Read before the flag changes, so the hooks fire only when the effective state flips. On an
  // inactive node only the flag changes, and neither hook runs.
  bool was = IsActiveAndEnabled();
  enabled_ = on;
  if (node_) node_->engine().LiveChanged();
  bool now = IsActiveAndEnabled();
  if (was && !now) OnDisable();
  if (!was && now) OnEnable();
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && node_ && !node_->IsDestroyed() && node_->ActiveInHierarchy();
}

void Component::StartRoutine(Routine r, const std::string& name) {
  engine().StartRoutine(this, std::move(r), name);
}
void Component::StopRoutines(const std::string& name) { engine().StopRoutines(this, name); }
void Component::StopAllRoutines() { engine().StopAllRoutines(this); }
int Component::RunningRoutines(const std::string& name) const {
  return engine().CountRoutines(this, name);
}

// ---- Node

Node::Node(Engine* engine, std::string name)
    : engine_(engine),
      name_(std::move(name)),
      activeEpoch_(&engine->activeEpoch_),
      frame_(&engine->time().frame),
      poseClock_(&engine->poseClock_),
      placedIn_(*frame_) {}
Node::~Node() = default;

void Node::SetActive(bool on) {
  if (on == active_) return;
  bool was = ActiveInHierarchy();
  active_ = on;
  // ActiveInHierarchy has just cached its answer for the current epoch, so the engine must hear of
  // the change before the second reading.
  engine_->TreeChanged(true);
  bool now = ActiveInHierarchy();
  if (destroyed_) return;
  if (was && !now) engine_->OnNodeDeactivated(this);
  if (!was && now) {
    // Components below that are now live again hear about it; subtrees that are
    // themselves switched off stay quiet.
    std::vector<Node*> stack{this};
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      if (n->destroyed_ || (n != this && !n->active_)) continue;
      // Indexed, with the size read again each turn, because OnEnable may add components to this
      // node and reallocate the list.
      for (size_t i = 0; i < n->components_.size(); ++i) {
        Component* c = n->components_[i].get();
        // Checked again for each component, since an earlier OnEnable may have switched off or
        // destroyed this node or an ancestor.
        if (c->enabled_ && n->ActiveInHierarchy() && !n->destroyed_) c->OnEnable();
      }
      // Pushed in reverse so the first child is popped first: parents come before children, and
      // siblings keep their order.
      for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(*it);
    }
  }
}

Node* Node::Child(int i) const {
  if (i < 0 || i >= int(children_.size())) return nullptr;
  return children_[size_t(i)];
}

Node* Node::FindChild(const std::string& name) const {
  for (Node* c : children_)
    if (!c->destroyed_ && c->name_ == name) return c;
  return nullptr;
}

// Depth first, each child before its own subtree. A destroyed child hides everything below it, and
// this node's own name is not tested.
Node* Node::FindDescendant(const std::string& name) const {
  for (Node* c : children_) {
    if (c->destroyed_) continue;
    if (c->name_ == name) return c;
    if (Node* d = c->FindDescendant(name)) return d;
  }
  return nullptr;
}

namespace {
// Product of the signed local scales up the tree (exact for the usual
// rotation-and-uniform-scale trees).
Vec2 SignedWorldScale(const Node* n) {
  Vec2 s{1, 1};
  for (; n; n = n->Parent()) {
    Vec3 l = n->LocalScale();
    s.x *= l.x;
    s.y *= l.y;
  }
  return s;
}
}  // namespace

void Node::SetParent(Node* parent, bool keepWorld) {
  if (parent == parent_) return;
  // Also catches parent == this. A cycle would make every walk up the parent links endless.
  for (Node* p = parent; p; p = p->parent_) {
    if (p == this) {
      LogWarning("SetParent: " + name_ + " cannot go below its own descendant " + parent->name_);
      return;
    }
  }
  // World values must be read while the old parent is still linked.
  Vec3 wpos = Position();
  float wrot = Rotation();
  Vec2 wscale = SignedWorldScale(this);

  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // The saved previous transform is relative to the old parent, so this frame is drawn without
  // blending.
  placedIn_ = *frame_;
  posedAt_ = ++*poseClock_;
  engine_->TreeChanged(true);

  if (keepWorld) {
    // World scale 2 under a parent of scale 4 becomes local 0.5. A parent scale of 0 cannot be
    // divided out, so the world value is kept as the local one.
    Vec2 ps = parent_ ? SignedWorldScale(parent_) : Vec2{1, 1};
    localScale_.x = ps.x != 0 ? wscale.x / ps.x : wscale.x;
    localScale_.y = ps.y != 0 ? wscale.y / ps.y : wscale.y;
    SetRotation(wrot);
    SetPosition(wpos);
  }
}

Affine Node::LocalMatrix() const {
  // Affine::TRS with the turn's cosine and sine kept per rotation (by its
  // bits, so -0 and 0 stay apart): most nodes never turn between frames.
  const uint32_t rot = std::bit_cast<uint32_t>(localRot_);
  if (rot != turnKey_) {
    const float r = DegToRad(localRot_);
    turnCos_ = Cos(r);
    turnSin_ = Sin(r);
    turnKey_ = rot;
  }
  return Affine::TRS({localPos_.x, localPos_.y}, turnCos_, turnSin_, {localScale_.x, localScale_.y});
}

Affine Node::WorldMatrix() const {
  Affine m = LocalMatrix();
  // Each parent multiplies from the left, so a point goes through the node's own transform first
  // and the root's last.
  for (const Node* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
  return m;
}

uint64_t Node::PosedAt() const {
  uint64_t at = 0;
  // An ancestor's change moves this node too, so the latest stamp on the chain counts.
  for (const Node* n = this; n; n = n->parent_) at = std::max(at, n->posedAt_);
  return at;
}

Vec3 Node::Position() const {
  Affine m = WorldMatrix();
  float z = 0;
  for (const Node* n = this; n; n = n->parent_) z += n->localPos_.z;
  return {m.tx, m.ty, z};
}

void Node::SetPosition(Vec3 world) {
  // Must precede the write, or KeepPlace would save the new position as the previous one.
  Moving();
  if (!parent_) {
    localPos_ = world;
    return;
  }
  // Under a parent with a zero scale Inverse gives the identity, so world x and y are stored
  // unchanged. Depth lies outside the matrix: world z 5 under a parent at 2 gives local 3.
  Vec2 l = parent_->WorldMatrix().Inverse().Apply(world.xy());
  localPos_ = {l.x, l.y, world.z - parent_->Position().z};
}

// The sum is not wrapped: 350 under 20 gives 370.
float Node::Rotation() const {
  float r = 0;
  for (const Node* n = this; n; n = n->parent_) r += n->localRot_;
  return r;
}

void Node::SetRotation(float worldDeg) {
  Moving();
  localRot_ = parent_ ? worldDeg - parent_->Rotation() : worldDeg;
}

// Lengths lose the sign of a mirrored scale, which is why SetParent uses SignedWorldScale instead.
Vec2 Node::WorldScale() const {
  Affine m = WorldMatrix();
  return {std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d)};
}

Vec2 Node::Up() const { return WorldMatrix().ApplyDir({0, 1}).Normalized(); }
Vec2 Node::Right() const { return WorldMatrix().ApplyDir({1, 0}).Normalized(); }
Vec2 Node::TransformPoint(Vec2 local) const { return WorldMatrix().Apply(local); }
Vec2 Node::InverseTransformPoint(Vec2 world) const {
  return WorldMatrix().Inverse().Apply(world);
}

void Node::KeepPlace() {
  movedIn_ = *frame_;
  prevPos_ = localPos_;
  prevRot_ = localRot_;
  prevScale_ = localScale_;
}

Affine Node::DrawLocal(float blend, int64_t lastFrame) const {
  if (movedIn_ != lastFrame || placedIn_ == lastFrame) return LocalMatrix();
  // A turn this large in one game frame is a jump (a flash, a respawn), drawn
  // where it lands rather than swept through.
  constexpr float kLargestSweep = 15;
  // The shortest signed turn: from 350 to 5 it is +15, not -345. At blend 0.5 the angle drawn is 5
  // - 7.5 = -2.5, halfway along that turn.
  float turn = std::remainder(localRot_ - prevRot_, 360.0f);
  float rot = std::fabs(turn) > kLargestSweep ? localRot_ : localRot_ - turn * (1 - blend);
  auto mix = [blend](float a, float b) { return a + (b - a) * blend; };
  return Affine::TRS({mix(prevPos_.x, localPos_.x), mix(prevPos_.y, localPos_.y)}, rot,
                     {mix(prevScale_.x, localScale_.x), mix(prevScale_.y, localScale_.y)});
}

Affine Node::DrawMatrix() const {
  float blend = engine_->DrawBlend();
  if (blend >= 1) return WorldMatrix();
  int64_t last = engine_->LastFrame();
  Affine m = DrawLocal(blend, last);
  // Every ancestor is blended by its own movement, so a still child glides along with a moving
  // parent.
  for (const Node* p = parent_; p; p = p->parent_) m = p->DrawLocal(blend, last) * m;
  return m;
}

void Node::ComponentAdded(Component* c) { engine_->OnComponentAdded(c); }

}  // namespace eng
