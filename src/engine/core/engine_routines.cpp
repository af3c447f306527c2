// The engine's routines: started on a component, resumed by the frame when
// what they wait for comes, stopped with their owner.
#include "engine/core/engine.h"

#include <algorithm>
#include <utility>

#include "engine/core/trace.h"

namespace eng {

namespace {
// Float seconds converted to double carry ~1e-7 relative error; a frame is far longer.
constexpr double kWakeTolerance = 1e-5;
}  // namespace

void Engine::StartRoutine(Component* owner, Routine r, const std::string& name) {
  if (!r.Valid() || !owner || !owner->node_) return;
  Node* n = owner->node_;
  if (n->destroyed_ || !n->ActiveInHierarchy()) {
    LogWarning("routine " + (name.empty() ? std::string("(unnamed)") : name) +
               " not started: node " + n->name_ + " is inactive or destroyed");
    return;  // r's destructor frees the frame
  }
  auto task = std::make_unique<RoutineTask>();
  RoutineTask* t = task.get();
  t->owner = owner;
  t->id = nextTaskId_++;
  t->name = name;
  t->root = r.Release();
  t->root.promise().task = t;
  t->current = t->root;
  t->waitPass = pass_;
  tasks_.push_back(std::move(task));
  Resume(t);
}

void Engine::StopTask(RoutineTask* t) {
  if (t->stopped || t->done) return;
  t->stopped = true;
  if (!t->running) DestroyFrames(t);  // a running routine goes when it next suspends
}

void Engine::StopRoutines(Component* owner, const std::string& name) {
  for (size_t i = 0; i < tasks_.size(); ++i) {
    RoutineTask* t = tasks_[i].get();
    if (t->owner == owner && t->name == name) StopTask(t);
  }
}

void Engine::StopAllRoutines(Component* owner) {
  for (size_t i = 0; i < tasks_.size(); ++i) {
    RoutineTask* t = tasks_[i].get();
    if (t->owner == owner) StopTask(t);
  }
}

int Engine::CountRoutines(const Component* owner, const std::string& name) const {
  int k = 0;
  for (auto& t : tasks_)
    if (t->owner == owner && !t->done && !t->stopped && (name.empty() || t->name == name)) ++k;
  return k;
}

int Engine::LiveRoutineCount() const {
  int k = 0;
  for (auto& t : tasks_)
    if (!t->done && !t->stopped) ++k;
  return k;
}

void Engine::DestroyFrames(RoutineTask* t) {
  if (t->running || !t->root) return;
  // Destroying the root destroys every nested frame it is waiting on.
  Routine::Handle h = std::exchange(t->root, {});
  t->current = {};
  ++deadTasks_;
  h.destroy();
}

void Engine::Resume(RoutineTask* t) {
  if (t->done || t->stopped || !t->current) return;
  t->wait = WaitKind::None;
  t->running = true;
  do {
    t->hop = false;
    t->current.resume();
  } while (t->hop && !t->done && !t->stopped);
  t->running = false;
  if (t->done || t->stopped) DestroyFrames(t);
}

void Engine::PurgeTasks() {
  if (deadTasks_ == 0) return;
  deadTasks_ = 0;
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                              [](const std::unique_ptr<RoutineTask>& t) {
                                return !t->root && !t->running;
                              }),
               tasks_.end());
}

void Engine::ResumeStepWaiters() {
  ++pass_;
  size_t n = tasks_.size();  // routines started during the pass wait for the next
  for (size_t i = 0; i < n; ++i) {
    RoutineTask* t = tasks_[i].get();
    if (t->wait == WaitKind::Step && t->waitPass < pass_ && t->waitStep < time_.steps &&
        !t->done && !t->stopped)
      Resume(t);
  }
  PurgeTasks();
}

void Engine::ResumeFrameAndTimeWaiters() {
  ++pass_;
  size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask* t = tasks_[i].get();
    if (t->done || t->stopped || t->waitPass >= pass_) continue;
    if ((t->wait == WaitKind::Frame && t->waitFrame < time_.frame) ||
        (t->wait == WaitKind::Seconds && time_.time >= t->wakeTime - kWakeTolerance))
      Resume(t);
  }
  PurgeTasks();
}

}  // namespace eng
