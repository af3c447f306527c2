#include "engine/core/routine.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"

namespace eng {

namespace {
Engine* TaskEngine(RoutineTask* t) {
  if (!t || !t->owner || !t->owner->node()) return nullptr;
  return &t->owner->engine();
}
}  // namespace

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    // Back to the parent at once. Under a task the scheduler's loop makes the
    // hop, so an endless chain of children that end without waiting cannot
    // grow the stack even where the compiler makes no tail call.
    if (p.task) {
      p.task->current = p.continuation;
      p.task->hop = true;
      return std::noop_coroutine();
    }
    return p.continuation;
  }
  if (p.task) p.task->done = true;
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = h_.promise();
  child.task = parent.promise().task;
  child.continuation = parent;
  if (child.task) {
    child.task->current = h_;
    child.task->hop = true;
    return std::noop_coroutine();
  }
  return h_;
}

void WaitFrameAwaiter::await_suspend(Routine::Handle h) noexcept {
  RoutineTask* t = h.promise().task;
  Engine* e = TaskEngine(t);
  if (!e) return;
  t->current = h;
  t->wait = WaitKind::Frame;
  t->waitFrame = e->Frame();
  t->waitPass = e->SchedulerPass();
}

void WaitSecondsAwaiter::await_suspend(Routine::Handle h) noexcept {
  RoutineTask* t = h.promise().task;
  Engine* e = TaskEngine(t);
  if (!e) return;
  t->current = h;
  t->wait = WaitKind::Seconds;
  t->wakeTime = e->time().time + double(seconds);
  t->waitPass = e->SchedulerPass();
}

void WaitStepAwaiter::await_suspend(Routine::Handle h) noexcept {
  RoutineTask* t = h.promise().task;
  Engine* e = TaskEngine(t);
  if (!e) return;
  t->current = h;
  t->wait = WaitKind::Step;
  t->waitStep = e->Steps();
  t->waitPass = e->SchedulerPass();
}

}  // namespace eng
