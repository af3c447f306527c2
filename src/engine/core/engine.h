#pragma once
// The engine: owns every node, runs the frame, keeps time, scenes, messages,
// the random generator and the physics world.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/routine.h"

namespace eng {

class Physics;
class Input;
class UiSystem;

// Holds the game frames of a match shared with another device until both
// devices' inputs for the next one are known (the lockstep). The engine asks
// Open before every game frame; closed, the display frame runs no more game
// frames and the time they held is dropped: the game waits, and never
// catches up in a burst. The display keeps drawing.
class FrameGate {
 public:
  virtual ~FrameGate() = default;
  virtual bool Open(Engine& e) = 0;
  // Inside the opened game frame, after the platform's events (inputs for the
  // fighters go in here), and after its last step.
  virtual void BeforeFrame(Engine& e) { (void)e; }
  virtual void AfterFrame(Engine& e) { (void)e; }
};

// A template builds a node tree and returns its root.
using Template = std::function<Node*(Engine&)>;
using SceneBuilder = std::function<void(Engine&)>;

// A frame is a game frame: every one lasts exactly 1/gameRate s, whatever the
// display's rate, so every per-frame rule plays the same on any screen.
struct Time {
  static constexpr double kFixedStep = 0.02;  // physics step, seconds
  static constexpr int kMaxStepsPerFrame = 8;
  double timeScale = 1.0;
  double deltaTime = 0;          // scaled length of this game frame
  double unscaledDeltaTime = 0;  // the game frame's length, 1/gameRate
  double time = 0;               // scaled time since start
  double unscaledTime = 0;
  int64_t frame = 0;             // game frames started so far - 1 (0 in the first frame)
  int64_t steps = 0;             // physics steps run so far
  double accumulator = 0;
};

struct EngineOptions {
  bool headless = true;
  int fps = 60;           // headless display rate: every drawn frame lasts exactly 1/fps
  uint64_t seed = 1;
  int gameRate = 60;      // game frames a second
};

class Engine {
 public:
  explicit Engine(EngineOptions opts = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine most recently constructed and not yet destroyed.
  static Engine* Current();
  const EngineOptions& Options() const { return opts_; }

  // ---- nodes
  Node* CreateNode(const std::string& name, Node* parent = nullptr);
  Node* Instantiate(const Template& t, Vec3 worldPos = {}, float worldRotDeg = 0,
                    Node* parent = nullptr);
  // Marks the node and its subtree; from now on none of their components is called
  // and their routines never resume. Removed at the end of the frame.
  void Destroy(Node* n);
  // Survives scene loads (only root nodes are kept; the node is moved to the root).
  void KeepAcrossScenes(Node* n);
  bool IsAlive(const Node* n) const;  // created by this engine and not destroyed

  Node* FindByName(const std::string& name) const;  // first active live node
  Node* FindWithTag(const std::string& tag) const;  // first active live node
  std::vector<Node*> FindAllWithTag(const std::string& tag) const;
  template <class T>
  T* FindComponent() const {  // first on an active live node
    for (auto& n : nodes_)
      if (!n->IsDestroyed() && n->ActiveInHierarchy())
        if (auto* c = n->Get<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Node>>& Nodes() const { return nodes_; }
  std::vector<Node*> Roots() const;

  // ---- scenes
  static void RegisterScene(const std::string& name, SceneBuilder builder);
  static bool HasScene(const std::string& name);
  // The builder registered under the name; empty when there is none.
  static SceneBuilder FindScene(const std::string& name);
  static std::vector<std::string> SceneNames();
  // Deferred to the end of the frame. Returns false when no such scene is registered.
  bool LoadScene(const std::string& name);
  // Builds a scene now (used for the first scene, before the first frame).
  bool LoadSceneNow(const std::string& name);
  const std::string& ActiveSceneName() const { return activeScene_; }
  // Asked before a deferred scene load is carried out: false while the
  // scene cannot be entered yet (its files still on their way). The load
  // then waits: no frame runs until EnterWaitingScene finds it ready.
  // LoadSceneNow before the first frame does not ask.
  using SceneGate = std::function<bool(Engine&, const std::string&)>;
  void SetSceneGate(SceneGate gate) { sceneGate_ = std::move(gate); }
  bool SceneWaiting() const { return sceneWaiting_; }
  const std::string& WaitingSceneName() const { return pendingScene_; }
  // Asks the gate again and enters the scene when it is ready; true once
  // nothing waits.
  bool EnterWaitingScene();
  // Scenes built so far (a reload counts too).
  uint64_t SceneLoads() const { return sceneLoads_; }

  // ---- messages
  // Runs the handler `name` on every component of the node. Returns whether any ran.
  bool Send(Node* to, Message m, const MsgArg& arg = {});
  // The same on the node, then each ancestor in turn.
  bool SendUpward(Node* from, Message m, const MsgArg& arg = {});

  // ---- routines (usually reached through Component::StartRoutine)
  void StartRoutine(Component* owner, Routine r, const std::string& name);
  void StopRoutines(Component* owner, const std::string& name);
  void StopAllRoutines(Component* owner);
  int CountRoutines(const Component* owner, const std::string& name) const;
  int LiveRoutineCount() const;

  // ---- time
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  double DeltaTime() const { return time_.deltaTime; }
  double UnscaledDeltaTime() const { return time_.unscaledDeltaTime; }
  void SetTimeScale(double s);  // traced as "timescale"
  double TimeScale() const { return time_.timeScale; }
  int64_t Frame() const { return time_.frame; }
  int64_t Steps() const { return time_.steps; }
  // The game clock starts again (frame 0, no steps, no time) for a match that
  // starts now on two devices at once; routines keep what they still wait
  // for. In a frame, it happens at the frame's end.
  void ResetClock();
  // Display time passed since the engine started, seconds (drawn frames'
  // lengths: 1/fps each headless, the real ones in a window).
  double DisplayTime() const { return displayTime_; }

  // ---- random
  float RandomRange(float a, float b);  // uniform in [a, b]
  int RandomRange(int a, int b);        // uniform in [a, b); a when b <= a
  void Seed(uint64_t s) { rng_.seed(s); }
  // A hash of the generator's whole state (for GameStateHash).
  uint64_t HashRandom() const;

  // ---- subsystems
  Physics& physics() { return *physics_; }
  Input& input() { return *input_; }
  UiSystem& ui() { return *ui_; }

  // ---- the frame
  struct Hooks {
    std::function<void(Engine&)> pollEvents;  // step 1: platform events into Input
    std::function<void(Engine&)> draw;        // step 7
  };
  void SetHooks(Hooks h) { hooks_ = std::move(h); }
  // At most one gate; nullptr lets every game frame run.
  void SetFrameGate(FrameGate* g) { gate_ = g; }
  FrameGate* Gate() const { return gate_; }
  // Asks the gate whether the next game frame may run (true without one).
  // The callers of StepFrame ask it before each.
  bool FrameGateOpen() { return !gate_ || gate_->Open(*this); }
  // One game frame, steps 1 to 6: exactly 1/gameRate s of game time with the
  // inputs the poll hook brings. Everything the game does happens in here.
  void StepFrame();
  // One display frame: its time passes (realDelta, at most 1/3 s, in a
  // window; exactly 1/fps headless), the game frames due by then run while
  // the frame gate is open, and the draw hook runs once. Returns the game
  // frames run.
  int RunFrame(double realDelta = 0);
  // The first half of RunFrame: the display frame's time passes and the count
  // of game frames now due comes back (the caller runs them with StepFrame).
  int BeginDisplayFrame(double realDelta = 0);
  // The draw hook, for the display frame under way.
  void Draw();
  // The draw hook with the state the last game frame left (a screenshot of it).
  void DrawGameState();
  // Where the display stands between the game state before the last game
  // frame (0) and after it (1): drawing places moving nodes there. 1 whenever
  // the display's rate is a multiple of the game's.
  float DrawBlend() const { return drawBlend_; }
  // The game frame whose state the display shows last: nodes that moved in it
  // are drawn between their two places.
  int64_t LastFrame() const { return time_.frame - 1; }
  void RequestQuit() { quit_ = true; }
  bool QuitRequested() const { return quit_; }

  // Internals used by the scheduler and Node.
  void OnComponentAdded(Component* c);
  // Counts changes of the node tree (nodes made, destroyed or moved, active
  // flags, components added); activeToo for those that can change what is
  // active in the hierarchy. What is worked out from the tree is kept until then.
  void TreeChanged(bool activeToo) {
    ++treeEpoch_;
    if (activeToo) ++activeEpoch_;
  }
  uint64_t TreeEpoch() const { return treeEpoch_; }
  // A component was switched on or off, or started: the walks' lists go stale.
  void LiveChanged() { ++liveEpoch_; }
  void OnNodeDeactivated(Node* n);
  uint64_t SchedulerPass() const { return pass_; }

 private:
  friend class Node;
  void ResumeStepWaiters();
  void ResumeFrameAndTimeWaiters();
  void Resume(RoutineTask* t);
  void PurgeTasks();
  void DestroyMarked();
  void ApplySceneLoad();
  void RunStarts();
  // The frame's walks over live components (Update, FixedUpdate): nodes in
  // creation order, components in order, on live active nodes, enabled and
  // started. Each walk runs from a list kept until the tree or a component's
  // live state changes; a change during the walk hands the rest of it to the
  // plain walk over the tree, from where it stood, so the calls are the same.
  struct LiveCall {
    Component* c;
    uint32_t node;  // index in nodes_
    uint32_t slot;  // index in the node's components
  };
  template <class F>
  void ForEachLiveComponent(const std::vector<LiveCall>& list, F&& f);
  template <class F>
  void WalkLiveFrom(size_t node, size_t slot, const bool Component::*own, F&& f);
  void RebuildLiveLists();
  void DeliverDestroy(Node* n);
  bool Deliver(Node* to, const std::string& name, const MsgArg& arg);
  void StopTask(RoutineTask* t);
  void DestroyFrames(RoutineTask* t);

  EngineOptions opts_;
  Time time_;
  std::mt19937_64 rng_;
  std::vector<std::unique_ptr<Node>> nodes_;
  std::unordered_set<const Node*> live_;
  std::vector<Node*> marked_;  // destroyed, awaiting removal at the end of the frame
  std::vector<Component*> pendingStart_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  uint64_t nextTaskId_ = 1;
  int deadTasks_ = 0;  // finished tasks not yet purged
  uint64_t pass_ = 0;
  uint64_t treeEpoch_ = 0;
  uint64_t activeEpoch_ = 0;
  uint64_t liveEpoch_ = 0;
  uint64_t poseClock_ = 0;  // moved by every node's local transform or parent change
  uint64_t listsTree_ = ~uint64_t(0), listsLive_ = ~uint64_t(0);  // what the lists were built at
  std::vector<LiveCall> updates_, fixedUpdates_;
  uint64_t startsTree_ = ~uint64_t(0), startsLive_ = ~uint64_t(0);  // what the last starts pass saw
  std::string activeScene_;
  uint64_t sceneLoads_ = 0;
  std::string pendingScene_;
  SceneGate sceneGate_;
  bool sceneWaiting_ = false;
  bool quit_ = false;
  bool inFrame_ = false;
  // The display clock: headless in whole display frames (exact), in a window
  // as the game's lead over the display, in seconds.
  int64_t displayFrames_ = 0;
  int64_t framesDue_ = 0;  // game frames owed to the display since the start
  double lead_ = 0;
  float drawBlend_ = 1;
  Hooks hooks_;
  FrameGate* gate_ = nullptr;
  bool clockResetDue_ = false;
  double displayTime_ = 0;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<UiSystem> ui_;
  Engine* prevCurrent_ = nullptr;
};

}  // namespace eng
