#pragma once
// Nodes (the scene tree) and components (behaviour hung on nodes).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace eng {

class Engine;
class Node;
class StateHash;

// One address per type: what Node::Get remembers its answers by.
template <class T>
const void* TypeKey() {
  static const char key = 0;
  return &key;
}

class Component;

// Whether T has an Update / FixedUpdate of its own (declared by T or a base
// between it and Component). Those that keep the empty ones are not called
// by the frame's walks at all. One that is not reachable from here counts as
// its own.
template <class M>
constexpr bool IsComponentDefault(M) { return std::is_same_v<M, void (Component::*)()>; }
template <class T>
constexpr bool OwnUpdate() {
  if constexpr (requires { &T::Update; }) return !IsComponentDefault(&T::Update);
  return true;
}
template <class T>
constexpr bool OwnFixedUpdate() {
  if constexpr (requires { &T::FixedUpdate; }) return !IsComponentDefault(&T::FixedUpdate);
  return true;
}

// A whole number with a place in the world: the engine-side form of a gain
// reported together with where it happened.
struct ValueAt {
  int value = 0;
  Vec3 pos;
};

// Message argument: none, int, float, string, node or a value at a position.
using MsgArg = std::variant<std::monostate, int, float, std::string, Node*, ValueAt>;
std::string MsgArgToString(const MsgArg& a);

// A message's name. Code names a message by a constant (the game's are in
// fighters/messages.h), never by a string at the call, so a misspelt name
// fails to compile instead of warning at run time.
class Message {
 public:
  explicit constexpr Message(const char* name) : name_(name) {}
  constexpr const char* Name() const { return name_; }

 private:
  const char* name_;
};

class Component {
 public:
  virtual ~Component() = default;

  // Lifecycle, called by the engine. Awake runs inside the call that adds the
  // component (after its init function); Start once before the first Update.
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnTriggerEnter(Node* /*other*/) {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Feeds the game state this component keeps beyond its node's place (see
  // GameStateHash): counters, timers, states. Views keep none.
  virtual void HashState(StateHash& /*h*/) const {}

  Node* node() const { return node_; }
  Engine& engine() const;

  // Components may be switched off; a disabled component gets no Update,
  // FixedUpdate or trigger calls (colliders stop touching).
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an active node, and not destroyed.
  bool IsActiveAndEnabled() const;

  // Routines. The first step runs inside this call. A name lets StopRoutines end it.
  void StartRoutine(Routine r, const std::string& name = "");
  void StopRoutines(const std::string& name);
  void StopAllRoutines();
  int RunningRoutines(const std::string& name) const;  // for tests

  // Message handlers by name (see Engine::Send).
  using Handler = std::function<void(const MsgArg&)>;
  void OnMessage(Message m, Handler h) { handlers_[m.Name()] = std::move(h); }
  const Handler* FindHandler(const std::string& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
  }

 private:
  friend class Node;
  friend class Engine;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool ownUpdate_ = true;       // set by Node::Add from the type
  bool ownFixedUpdate_ = true;
  std::unordered_map<std::string, Handler> handlers_;
};

class Node {
 public:
  Node(Engine* engine, std::string name);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  Engine& engine() const { return *engine_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }

  // Active flag of this node, and whether it and all its ancestors are active.
  bool ActiveSelf() const { return active_; }
  // Remembered until a node's active flag or parent changes anywhere.
  bool ActiveInHierarchy() const {
    if (activeAt_ != *activeEpoch_) {
      activeIn_ = active_ && (!parent_ || parent_->ActiveInHierarchy());
      activeAt_ = *activeEpoch_;
    }
    return activeIn_;
  }
  // Deactivating ends the routines of every component below for good.
  void SetActive(bool on);

  bool IsDestroyed() const { return destroyed_; }

  // Tree.
  Node* Parent() const { return parent_; }
  const std::vector<Node*>& Children() const { return children_; }
  int ChildCount() const { return int(children_.size()); }
  Node* Child(int i) const;                       // nullptr when out of range
  Node* FindChild(const std::string& name) const;  // direct child by name
  Node* FindDescendant(const std::string& name) const;
  // Attach under a parent (nullptr: to the root). keepWorld keeps the world
  // placement; otherwise the local position, rotation and scale are kept as they are.
  void SetParent(Node* parent, bool keepWorld = true);

  // Local transform.
  Vec3 LocalPosition() const { return localPos_; }
  void SetLocalPosition(Vec3 p) { Moving(); localPos_ = p; }
  float LocalRotation() const { return localRot_; }  // degrees about the depth axis
  void SetLocalRotation(float deg) { Moving(); localRot_ = deg; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { Moving(); localScale_ = s; }
  // Turn by deg in the node's own frame (local rotation += deg).
  void Rotate(float deg) { Moving(); localRot_ += deg; }

  // World transform.
  Affine LocalMatrix() const;
  Affine WorldMatrix() const;
  Vec3 Position() const;            // world position (z is the sum of local z)
  void SetPosition(Vec3 world);
  float Rotation() const;           // world rotation in degrees (sum up the tree)
  void SetRotation(float worldDeg);
  Vec2 WorldScale() const;          // lengths of the world x and y axes
  Vec2 Up() const;                  // world direction of local +y, unit length
  Vec2 Right() const;               // world direction of local +x, unit length
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;
  // The engine's count of transform changes at the last change of this node's
  // local transform or parent, or of an ancestor's: while it stays at or
  // below a count read earlier, the world transform is what it was then.
  uint64_t PosedAt() const;
  uint64_t PoseClock() const { return *poseClock_; }
  // The world transform as the display shows it now: between the node's place
  // before the last game frame and after it, by the engine's draw blend.
  Affine DrawMatrix() const;

  // Components. init runs before Awake, so public fields can be set first.
  template <class T>
  T* Add(std::function<void(T&)> init = {}) {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    raw->node_ = this;
    raw->ownUpdate_ = OwnUpdate<T>();
    raw->ownFixedUpdate_ = OwnFixedUpdate<T>();
    components_.push_back(std::move(c));
    found_.clear();
    foundAll_.clear();
    if (init) init(*raw);
    ComponentAdded(raw);
    return raw;
  }
  // The first component that is a T. Components are only ever added, so the
  // answer is kept until the next one comes.
  template <class T>
  T* Get() const {
    const void* key = TypeKey<T>();
    for (const Found& f : found_)
      if (f.type == key) return static_cast<T*>(f.component);
    T* p = nullptr;
    for (auto& c : components_)
      if ((p = dynamic_cast<T*>(c.get()))) break;
    found_.push_back({key, p});
    return p;
  }
  // Every component that is a T, in order; the list holds until the next
  // component is added to the node.
  template <class T>
  const std::vector<T*>& GetAll() const {
    const void* key = TypeKey<T>();
    for (const FoundAll& f : foundAll_)
      if (f.type == key) return *static_cast<const std::vector<T*>*>(f.list.get());
    auto list = std::make_shared<std::vector<T*>>();
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get())) list->push_back(p);
    foundAll_.push_back({key, list});
    return *list;
  }
  template <class T>
  T* GetInChildren() const {  // this node first, then descendants depth first
    if (auto* p = Get<T>()) return p;
    for (Node* ch : children_)
      if (auto* p = ch->GetInChildren<T>()) return p;
    return nullptr;
  }
  template <class T>
  T* GetInParent() const {  // this node first, then ancestors
    for (const Node* n = this; n; n = n->parent_)
      if (auto* p = n->Get<T>()) return p;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class Engine;
  void ComponentAdded(Component* c);
  // The first change of the local transform in a game frame keeps the one
  // before it, for drawing between the two.
  void Moving() {
    if (movedIn_ != *frame_) KeepPlace();
    posedAt_ = ++*poseClock_;
  }
  void KeepPlace();
  Affine DrawLocal(float blend, int64_t lastFrame) const;

  Engine* engine_;
  std::string name_, tag_;
  bool active_ = true;
  bool destroyed_ = false;
  bool destroyHandled_ = false;  // OnDestroy already delivered
  bool persistent_ = false;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  Vec3 localPos_{};
  float localRot_ = 0;
  Vec3 localScale_{1, 1, 1};
  mutable uint32_t turnKey_ = 0;  // the bits of the rotation turnCos_/turnSin_ are of (+0)
  mutable float turnCos_ = 1, turnSin_ = 0;
  struct Found {
    const void* type;
    void* component;  // a T*, or null for none
  };
  mutable std::vector<Found> found_;
  struct FoundAll {
    const void* type;
    std::shared_ptr<void> list;  // a std::vector<T*>
  };
  mutable std::vector<FoundAll> foundAll_;
  const uint64_t* activeEpoch_;  // the engine's count of active and parent changes
  mutable uint64_t activeAt_ = ~uint64_t(0);
  mutable bool activeIn_ = false;
  const int64_t* frame_;   // the engine's game frame
  uint64_t* poseClock_;    // the engine's count of local transform and parent changes
  uint64_t posedAt_ = 0;   // that count at this node's last one
  int64_t movedIn_ = -1;   // the game frame of the last change
  int64_t placedIn_ = -1;  // made or re-parented: drawn where it is, not slid in
  Vec3 prevPos_{};
  float prevRot_ = 0;
  Vec3 prevScale_{1, 1, 1};
  std::vector<std::unique_ptr<Component>> components_;
};

inline Engine& Component::engine() const { return node_->engine(); }

}  // namespace eng
