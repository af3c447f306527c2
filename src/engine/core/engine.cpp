/*
 * Owns the node tree and drives it. RunFrame turns display time into a number of due game frames,
 * StepFrame runs each in a fixed order from events to removal, and the draw hook runs once after
 * them. Destroy only marks nodes, and DestroyMarked frees them at the frame's end, so the walks
 * can go on using their pointers. Counters for changes of the tree and of components' live state
 * tell the update lists and the starts pass when they are stale. A scene load waits as a pending
 * name until ApplySceneLoad carries it out.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"

namespace eng {

namespace {
// Each engine keeps the one before it in prevCurrent_ and puts it back when it goes, which suits
// engines destroyed in the reverse order of their making.
Engine* gCurrent = nullptr;

// A static inside a function is built at first use, so scenes can be registered from static
// initialisers in any order.
std::map<std::string, SceneBuilder>& SceneRegistry() {
  static std::map<std::string, SceneBuilder> reg;
  return reg;
}

// Taking 0.02 off again and again leaves rounding errors; without this slack a step that is due
// could slip to the next frame.
constexpr double kStepTolerance = 1e-9;
// A window's game frame is due once the display has passed its start by more
// than this: the very first display frame runs frame 0 however short it is.
constexpr double kLeadTolerance = 1e-7;
}  // namespace

Engine::Engine(EngineOptions opts) : opts_(opts), rng_(opts.seed), lead_(-2 * kLeadTolerance) {
  if (opts_.fps <= 0) opts_.fps = 60;
  if (opts_.gameRate <= 0) opts_.gameRate = 60;
  physics_ = std::make_unique<Physics>(*this);
  input_ = std::make_unique<Input>();
  ui_ = std::make_unique<UiSystem>(*this);
  prevCurrent_ = gCurrent;
  gCurrent = this;
  Trace::SetClock(0, 0, 0);
}

Engine::~Engine() {
  // Every component hears OnDestroy while all nodes still exist; then the
  // routine frames go, then the nodes, then the physics world.
  for (auto& n : nodes_) {
    // Nodes destroyed earlier in the frame are in marked_ already and are still owed their
    // OnDestroy, so they are not added twice.
    if (!n->destroyed_) {
      n->destroyed_ = true;
      marked_.push_back(n.get());
    }
  }
  for (auto& t : tasks_) t->stopped = true;
  for (auto& t : tasks_) DestroyFrames(t.get());
  for (Node* n : marked_) DeliverDestroy(n);
  marked_.clear();
  // A second pass, for routines added while the OnDestroy calls ran.
  for (auto& t : tasks_) DestroyFrames(t.get());
  tasks_.clear();
  pendingStart_.clear();
  ui_.reset();
  nodes_.clear();
  physics_.reset();
  input_.reset();
  if (gCurrent == this) gCurrent = prevCurrent_;
}

Engine* Engine::Current() { return gCurrent; }

// ---------------------------------------------------------------- nodes

Node* Engine::CreateNode(const std::string& name, Node* parent) {
  auto n = std::make_unique<Node>(this, name);
  Node* raw = n.get();
  nodes_.push_back(std::move(n));
  live_.insert(raw);
  TreeChanged(false);
  if (parent) raw->SetParent(parent, false);
  return raw;
}

Node* Engine::Instantiate(const Template& t, Vec3 worldPos, float worldRotDeg, Node* parent) {
  if (!t) {
    LogWarning("Instantiate: empty template");
    return nullptr;
  }
  Node* root = t(*this);
  if (!root) return nullptr;
  if (parent) root->SetParent(parent, false);
  // The pose is set after the parenting, so the position and rotation asked for are what the root
  // ends up with.
  root->SetPosition(worldPos);
  root->SetRotation(worldRotDeg);
  return root;
}

// Marks the subtree with a stack of its own instead of recursion. Routines stop and the UI forgets
// the nodes at once, while OnDisable and OnDestroy wait for DestroyMarked.
void Engine::Destroy(Node* n) {
  if (!n || n->destroyed_ || !IsAlive(n)) return;
  TreeChanged(false);
  std::vector<Node*> stack{n};
  while (!stack.empty()) {
    Node* c = stack.back();
    stack.pop_back();
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    marked_.push_back(c);
    for (auto& comp : c->components_) StopAllRoutines(comp.get());
    if (ui_) ui_->Forget(c);
    for (Node* ch : c->children_) stack.push_back(ch);
  }
}

void Engine::KeepAcrossScenes(Node* n) {
  if (!n || n->destroyed_) return;
  // ApplySceneLoad looks at persistent_ on roots alone, so a kept node must not stay under a
  // parent that goes.
  if (n->parent_) n->SetParent(nullptr, true);
  n->persistent_ = true;
}

bool Engine::IsAlive(const Node* n) const {
  // The set is searched by address before the flag is read, so a node already freed is not
  // dereferenced here.
  return n && live_.count(n) && !n->destroyed_;
}

Node* Engine::FindByName(const std::string& name) const {
  for (auto& n : nodes_)
    if (!n->destroyed_ && n->name_ == name && n->ActiveInHierarchy()) return n.get();
  return nullptr;
}

Node* Engine::FindWithTag(const std::string& tag) const {
  for (auto& n : nodes_)
    if (!n->destroyed_ && n->tag_ == tag && n->ActiveInHierarchy()) return n.get();
  return nullptr;
}

std::vector<Node*> Engine::FindAllWithTag(const std::string& tag) const {
  std::vector<Node*> out;
  for (auto& n : nodes_)
    if (!n->destroyed_ && n->tag_ == tag && n->ActiveInHierarchy()) out.push_back(n.get());
  return out;
}

std::vector<Node*> Engine::Roots() const {
  std::vector<Node*> out;
  for (auto& n : nodes_)
    if (!n->destroyed_ && !n->parent_) out.push_back(n.get());
  return out;
}

// Awake runs at once, even on an inactive node, while Start is queued for RunStarts. Awake may
// destroy its own node, so that is checked before anything is queued.
void Engine::OnComponentAdded(Component* c) {
  TreeChanged(false);
  c->Awake();
  if (c->node_->destroyed_) return;
  pendingStart_.push_back(c);
  if (c->IsActiveAndEnabled()) c->OnEnable();
}

void Engine::OnNodeDeactivated(Node* root) {
  std::vector<Node*> stack{root};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n->destroyed_ || (n != root && !n->active_)) continue;  // already off
    // Walked by index with the size read each turn, since an OnDisable that adds a component may
    // move the vector's storage.
    for (size_t i = 0; i < n->components_.size(); ++i) {
      Component* c = n->components_[i].get();
      StopAllRoutines(c);
      if (c->enabled_) c->OnDisable();
    }
    if (ui_) ui_->Forget(n);
    // Pushed in reverse, so that the stack gives the children back in their own order.
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(*it);
  }
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
  SceneRegistry()[name] = std::move(builder);
}

bool Engine::HasScene(const std::string& name) { return SceneRegistry().count(name) > 0; }

SceneBuilder Engine::FindScene(const std::string& name) {
  auto it = SceneRegistry().find(name);
  return it == SceneRegistry().end() ? SceneBuilder{} : it->second;
}

std::vector<std::string> Engine::SceneNames() {
  std::vector<std::string> out;
  for (auto& [k, v] : SceneRegistry()) out.push_back(k);
  return out;
}

bool Engine::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    LogWarning("LoadScene: no scene named \"" + name + "\"");
    return false;
  }
  // A later call before the load is carried out replaces the name: the last one asked for wins.
  pendingScene_ = name;
  return true;
}

bool Engine::LoadSceneNow(const std::string& name) {
  if (!HasScene(name)) {
    LogWarning("LoadScene: no scene named \"" + name + "\"");
    return false;
  }
  if (inFrame_) return LoadScene(name);  // never tear the tree down mid-frame
  pendingScene_ = name;
  // The gate is taken out during the load, because ApplySceneLoad would ask it and might leave the
  // scene waiting.
  SceneGate gate = std::move(sceneGate_);
  sceneGate_ = nullptr;
  ApplySceneLoad();
  ui_->Layout();
  sceneGate_ = std::move(gate);
  return true;
}

void Engine::ApplySceneLoad() {
  if (pendingScene_.empty()) return;
  // Not ready (its pictures and sounds still on their way): the frame loop
  // waits, drawing, and enters it through EnterWaitingScene.
  sceneWaiting_ = sceneGate_ && !sceneGate_(*this, pendingScene_);
  if (sceneWaiting_) return;
  // The name is taken out before anything is torn down or built, so a LoadScene called by an
  // OnDestroy or by the builder stays pending instead of being cleared.
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  for (Node* r : Roots())
    if (!r->persistent_) Destroy(r);
  // The old scene's OnDisable and OnDestroy calls are all done before the builder makes its first
  // node.
  DestroyMarked();
  if (ui_) ui_->ReleaseAll();
  SceneBuilder builder = SceneRegistry()[name];  // a copy: the builder may register scenes
  activeScene_ = name;
  ++sceneLoads_;
  if (builder) builder(*this);
  Trace::Event("scene", {{"name", name}});
}

bool Engine::EnterWaitingScene() {
  if (!sceneWaiting_) return true;
  ApplySceneLoad();
  if (sceneWaiting_) return false;
  ui_->Layout();
  return true;
}

// ---------------------------------------------------------------- messages

namespace {
bool HasReceiver(const Node* n, const std::string& name) {
  for (auto& c : n->Components())
    if (c->FindHandler(name)) return true;
  return false;
}
}  // namespace

bool Engine::Deliver(Node* to, const std::string& name, const MsgArg& arg) {
  bool any = false;
  // The size is read each turn, so components that a handler adds are reached too; a handler that
  // destroys the node ends the delivery.
  for (size_t i = 0; i < to->components_.size(); ++i) {
    if (to->destroyed_) break;
    const Component::Handler* h = to->components_[i]->FindHandler(name);
    if (!h) continue;
    Component::Handler copy = *h;  // the handler may replace itself
    any = true;
    copy(arg);
  }
  return any;
}

bool Engine::Send(Node* to, Message m, const MsgArg& arg) {
  if (!to || !IsAlive(to)) return false;
  const std::string name = m.Name();
  Trace::Event("msg", {{"name", name}, {"to", to->name_}, {"arg", MsgArgToString(arg)}});
  if (!HasReceiver(to, name)) {
    LogWarning("message " + name + " to " + to->name_ + " has no receiver");
    return false;
  }
  return Deliver(to, name, arg);
}

bool Engine::SendUpward(Node* from, Message m, const MsgArg& arg) {
  if (!from || !IsAlive(from)) return false;
  const std::string name = m.Name();
  Node* first = nullptr;
  for (Node* n = from; n; n = n->parent_)
    if (HasReceiver(n, name)) {
      first = n;
      break;
    }
  Trace::Event("msg", {{"name", name},
                       {"to", first ? first->name_ : from->name_},
                       {"arg", MsgArgToString(arg)}});
  if (!first) {
    LogWarning("message " + name + " from " + from->name_ + " has no receiver");
    return false;
  }
  // Collect the chain first: a handler may re-parent or destroy nodes.
  std::vector<Node*> chain;
  for (Node* n = first; n; n = n->parent_) chain.push_back(n);
  bool any = false;
  // Deliver stands to the left of || so that it still runs once an earlier node has answered.
  for (Node* n : chain)
    if (IsAlive(n)) any = Deliver(n, name, arg) || any;
  return any;
}

// ---------------------------------------------------------------- time, random

void Engine::SetTimeScale(double s) {
  if (!(s >= 0)) s = 0;  // also catches NaN
  if (s == time_.timeScale) return;
  time_.timeScale = s;
  Trace::Event("timescale", {{"value", s}});
}

float Engine::RandomRange(float a, float b) {
  // 53 random bits over 2^53 - 1: both ends can come up.
  double u = double(rng_() >> 11) * (1.0 / 9007199254740991.0);
  float v = float(double(a) + (double(b) - double(a)) * u);
  // Rounding to float can land just outside the range, hence the clamp; a and b may come in either
  // order.
  float lo = std::min(a, b), hi = std::max(a, b);
  return std::clamp(v, lo, hi);
}

int Engine::RandomRange(int a, int b) {
  // An empty range leaves the generator untouched, so the numbers drawn after it do not shift.
  if (b <= a) return a;
  // Worked out in 64 bits, as b - a may not fit an int. With a = 2 and b = 5 the span is 3, and
  // the results are 2, 3 or 4.
  uint64_t span = uint64_t(int64_t(b) - int64_t(a));
  return int(int64_t(a) + int64_t(rng_() % span));
}

// ---------------------------------------------------------------- the frame

void Engine::RunStarts() {
  // Components added by a Start run in this same pass; those on inactive nodes
  // or switched off wait until they first run active (a hidden panel's, as
  // long as it is hidden). While neither the tree nor any component's live
  // state moved since the last pass began, no one waiting can have become
  // live, and the pass is skipped; a Start that changes anything (each start
  // does) makes the next frame pass again.
  if (startsTree_ == treeEpoch_ && startsLive_ == liveEpoch_) return;
  startsTree_ = treeEpoch_;
  startsLive_ = liveEpoch_;
  std::vector<Component*> keep;
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (c->node_->destroyed_ || c->started_) continue;
    if (!c->IsActiveAndEnabled()) {
      keep.push_back(c);
      continue;
    }
    c->started_ = true;
    LiveChanged();
    c->Start();
  }
  pendingStart_ = std::move(keep);
}

// Keeps the node and slot index beside each component, so that a walk cut short by a change knows
// where to go on. The epochs stored at the end say which state the lists describe.
void Engine::RebuildLiveLists() {
  updates_.clear();
  fixedUpdates_.clear();
  for (size_t i = 0; i < nodes_.size(); ++i) {
    Node* n = nodes_[i].get();
    if (n->destroyed_ || !n->ActiveInHierarchy()) continue;
    for (size_t j = 0; j < n->components_.size(); ++j) {
      Component* c = n->components_[j].get();
      if (!c->enabled_ || !c->started_) continue;
      if (c->ownUpdate_) updates_.push_back({c, uint32_t(i), uint32_t(j)});
      if (c->ownFixedUpdate_) fixedUpdates_.push_back({c, uint32_t(i), uint32_t(j)});
    }
  }
  listsTree_ = treeEpoch_;
  listsLive_ = liveEpoch_;
}

// Looks at the tree afresh at every turn, so what a callback adds, switches off or destroys counts
// at once. slot applies to the first node only; the later ones start at 0.
template <class F>
void Engine::WalkLiveFrom(size_t node, size_t slot, const bool Component::*own, F&& f) {
  for (size_t i = node; i < nodes_.size(); ++i, slot = 0) {
    Node* n = nodes_[i].get();
    if (n->destroyed_ || !n->ActiveInHierarchy()) continue;
    for (size_t j = slot; j < n->components_.size(); ++j) {
      if (n->destroyed_ || !n->ActiveInHierarchy()) break;
      Component* c = n->components_[j].get();
      if (c->enabled_ && c->started_ && c->*own) f(c);
    }
  }
}

template <class F>
void Engine::ForEachLiveComponent(const std::vector<LiveCall>& list, F&& f) {
  // The list must be updates_ or fixedUpdates_ itself: its address decides which flag the fallback
  // walk tests.
  const bool Component::*own = &list == &updates_ ? &Component::ownUpdate_ : &Component::ownFixedUpdate_;
  const uint64_t tree = treeEpoch_, live = liveEpoch_;
  for (size_t k = 0; k < list.size(); ++k) {
    const LiveCall call = list[k];
    f(call.c);
    // The rest of the list may now be stale. If the component at node 4, slot 1 changed something,
    // the plain walk goes on at node 4, slot 2. The indices still hold because nodes_ is only
    // compacted in DestroyMarked, outside the walks.
    if (treeEpoch_ != tree || liveEpoch_ != live) {
      WalkLiveFrom(call.node, size_t(call.slot) + 1, own, f);
      return;
    }
  }
}

void Engine::ResetClock() {
  if (inFrame_) {
    clockResetDue_ = true;
    return;
  }
  clockResetDue_ = false;
  // What routines still wait for keeps its distance to the new start.
  for (auto& t : tasks_) {
    // At frame 100, a routine waiting for frame 130 is left waiting for frame 30.
    t->waitFrame -= time_.frame;
    t->waitStep -= time_.steps;
    t->wakeTime -= time_.time;
  }
  // The time scale alone survives; the unscaled time and the physics accumulator start from zero
  // as well.
  const double scale = time_.timeScale;
  time_ = Time{};
  time_.timeScale = scale;
  Trace::SetClock(0, 0, 0);
}

int Engine::BeginDisplayFrame(double realDelta) {
  const int64_t rate = opts_.gameRate, fps = opts_.fps;
  int due = 0;
  if (opts_.headless) {
    displayTime_ += 1.0 / double(fps);
    // Whole numbers, so that no rate drifts: the game frames due by the end of
    // display frame k are ceil(k * rate / fps).
    int64_t k = ++displayFrames_;
    // With 60 game frames a second on a 144 Hz display, the totals after display frames 1, 2 and 3
    // are 1, 1 and 2, so 1, 0 and 1 frames are due. The blends are then about 0.42, 0.83 and 0.25.
    int64_t total = (k * rate + fps - 1) / fps;
    due = int(total - framesDue_);
    framesDue_ = total;
    drawBlend_ = float(1.0 - double(total * fps - k * rate) / double(fps));
  } else {
    const double kLongestFrame = 1.0 / 3.0;
    const double step = 1.0 / double(rate);
    displayTime_ += std::max(realDelta, 0.0);
    // Only the lead is capped, not displayTime_: after a long stall at most about 20 game frames
    // at 60 a second are due, and the rest of the time is dropped.
    lead_ -= std::clamp(realDelta, 0.0, kLongestFrame);
    // With a lead of 5 ms and a display frame of 1/60 s, the lead falls to about -11.7 ms, one
    // game frame falls due and brings it back to 5 ms, and the blend is 0.7.
    while (lead_ < -kLeadTolerance) {
      lead_ += step;
      ++due;
    }
    drawBlend_ = float(std::clamp(1.0 - lead_ / step, 0.0, 1.0));
  }
  return due;
}

void Engine::Draw() {
  if (hooks_.draw) hooks_.draw(*this);
}

void Engine::DrawGameState() {
  // The blend is 1 for this draw alone and is put back after it, so the display's own frames go on
  // as they were.
  float blend = std::exchange(drawBlend_, 1.0f);
  Draw();
  drawBlend_ = blend;
}

int Engine::RunFrame(double realDelta) {
  int due = BeginDisplayFrame(realDelta);
  int ran = 0;
  // A closed gate drops the frames it holds: they were credited to the
  // display's clock, so nothing is owed later.
  for (; ran < due && FrameGateOpen(); ++ran) StepFrame();
  Draw();
  return ran;
}

void Engine::StepFrame() {
  // While this is set, LoadSceneNow turns into a deferred load and ResetClock waits for the
  // frame's end.
  inFrame_ = true;
  double unscaled = 1.0 / double(opts_.gameRate);
  time_.unscaledDeltaTime = unscaled;
  time_.deltaTime = unscaled * time_.timeScale;
  time_.unscaledTime += unscaled;
  time_.time += time_.deltaTime;
  Trace::SetClock(time_.frame, time_.steps, time_.time);

  // 1. events
  ui_->Layout();
  input_->BeginFrame();
  if (hooks_.pollEvents) hooks_.pollEvents(*this);
  if (gate_) gate_->BeforeFrame(*this);
  ui_->DeliverBack();

  // 2. starts
  RunStarts();

  // 3. physics
  time_.accumulator += time_.deltaTime;
  int stepsThisFrame = 0;
  // At 60 game frames a second and normal speed, the first frame brings about 0.0167 s and runs no
  // step; the second makes it 0.0333, runs one and leaves 0.0133.
  while (time_.accumulator >= Time::kFixedStep - kStepTolerance) {
    if (stepsThisFrame == Time::kMaxStepsPerFrame) {
      // Too far behind: drop the backlog instead of spiralling.
      time_.accumulator = std::fmod(time_.accumulator, Time::kFixedStep);
      break;
    }
    time_.accumulator -= Time::kFixedStep;
    ++stepsThisFrame;
    ++time_.steps;
    Trace::SetClock(time_.frame, time_.steps, time_.time);
    // Checked at every step, since a FixedUpdate or a routine resumed in the step before may have
    // changed the tree.
    if (listsTree_ != treeEpoch_ || listsLive_ != liveEpoch_) RebuildLiveLists();
    ForEachLiveComponent(fixedUpdates_, [](Component* c) { c->FixedUpdate(); });
    physics_->Step(float(Time::kFixedStep));
    ResumeStepWaiters();
  }

  // 4. update
  if (listsTree_ != treeEpoch_ || listsLive_ != liveEpoch_) RebuildLiveLists();
  ForEachLiveComponent(updates_, [](Component* c) { c->Update(); });

  // 5. frame and seconds waiters
  ResumeFrameAndTimeWaiters();

  // 6. removal, scene load
  DestroyMarked();
  // Comes after the frame's own removals, with all walks over, because it frees the old scene's
  // nodes.
  ApplySceneLoad();
  ui_->Layout();

  inFrame_ = false;
  ++time_.frame;
  if (gate_) gate_->AfterFrame(*this);
  // Done last, after the frame count has gone up and inFrame_ is off, so the next frame is
  // numbered 0.
  if (clockResetDue_) ResetClock();
}

void Engine::DeliverDestroy(Node* n) {
  if (n->destroyHandled_) return;
  // Set before the callbacks, so that each node goes through them once.
  n->destroyHandled_ = true;
  // Read before the loop, so a callback that changes what is active does not alter which
  // components hear OnDisable.
  bool wasActive = n->ActiveInHierarchy();
  for (size_t i = 0; i < n->components_.size(); ++i) {
    Component* c = n->components_[i].get();
    if (wasActive && c->enabled_) c->OnDisable();
    c->OnDestroy();
  }
}

void Engine::DestroyMarked() {
  if (marked_.empty()) return;
  // OnDestroy may destroy more nodes: go on until nothing new is marked.
  std::vector<Node*> gone;
  while (!marked_.empty()) {
    // Moved out first, because the callbacks may add to marked_ while the batch is being walked.
    std::vector<Node*> batch = std::move(marked_);
    marked_.clear();
    for (Node* n : batch) {
      DeliverDestroy(n);
      gone.push_back(n);
    }
  }
  // Destroy stopped the routines running at that time; this also stops those that the callbacks
  // have started since.
  for (Node* n : gone)
    for (auto& c : n->components_) StopAllRoutines(c.get());
  PurgeTasks();
  // The queue holds plain pointers to components, so these entries must go before their nodes are
  // freed.
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [](Component* c) { return c->node_->destroyed_; }),
                      pendingStart_.end());
  for (Node* n : gone) {
    live_.erase(n);
    // A parent that stays must drop its pointer to the child; the list of one that goes too is
    // freed with it.
    if (n->parent_ && !n->parent_->destroyed_) {
      auto& sib = n->parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), n), sib.end());
    }
  }
  TreeChanged(false);
  // Frees the nodes last, as the steps above still read them. It also shifts the indices kept in
  // the update lists, which TreeChanged has just made stale.
  nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                              [](const std::unique_ptr<Node>& n) { return n->destroyed_; }),
               nodes_.end());
}

}  // namespace eng
