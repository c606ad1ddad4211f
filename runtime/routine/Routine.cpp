/*
 * Records in a coroutine's promise what it waits for, so that the runner can decide when to resume
 * it. Each co_await selects an await_transform overload, which stores the kind of wait and its
 * condition before the suspension. Awaiting a child instead moves control straight into the child.
 */
#include "runtime/routine/Routine.h"

#include <string>

#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/routine/RoutineRunner.h"

namespace runtime {

// The error ends only this routine: it still reaches its final suspension, so a waiting parent
// resumes as after a normal end.
void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown error";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error("routine stopped by an error: " + what);
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = Wait::NextFrame;
  suspendFrame = Time::frameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
  wait = Wait::Seconds;
  suspendFrame = Time::frameCount();
  resumeAt = Time::timeAsDouble() + static_cast<double>(w.seconds);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(const WaitUntil& w) {
  wait = Wait::Until;
  suspendFrame = Time::frameCount();
  // Copied, not moved: the awaited temporary is destroyed by the compiler after the suspension.
  predicate = w.predicate;
  return {};
}

void Routine::promise_type::WaitForGiven(std::shared_ptr<const bool> flag) {
  wait = Wait::Given;
  suspendFrame = Time::frameCount();
  given = std::move(flag);
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
  wait = Wait::Child;
  // Release takes the frame away from the temporary Routine, whose destructor would otherwise
  // destroy it.
  return ChildAwaiter{child.Release()};
}

std::coroutine_handle<> Routine::promise_type::ChildAwaiter::await_suspend(
    std::coroutine_handle<promise_type> parent) noexcept {
  child.promise().parent = parent;
  if (RoutineRunner* runner = RoutineRunner::Current()) runner->Adopt(child);
  return child;
}

}  // namespace runtime
