/*
 * Runs small coroutines on a Scene and checks the frame on which each of their steps happens. The
 * helper routines write to a shared Trace, which stamps every event with the frame count, so one
 * expected string such as "tick@1" fixes both order and timing. A test makes its Scene first,
 * starts routines through a Host component, then steps the scene with RunFrame or Advance and
 * compares the trace. StartRoutine itself runs a routine up to its first wait, which is why events
 * at frame 0 appear before any step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Core.h"

using namespace runtime;

namespace {
struct Host : Component {};

struct Trace {
  std::vector<std::string> events;
  void Add(const std::string& what) {
    // The expected strings count from 0, so the tests rely on a new Scene starting the frame count
    // over.
    events.push_back(what + "@" + std::to_string(Time::frameCount()));
  }
};

// Parameters are taken by value so the coroutine frame owns its copies. A reference could dangle
// once the caller's temporaries are gone, because the body goes on after StartRoutine has
// returned.
Routine WaitThen(std::shared_ptr<Trace> trace, std::string name, float seconds) {
  co_await WaitForSeconds{seconds};
  trace->Add(name);
}

// Ticks on n frames in a row, the starting one included, and ends on the frame after: n = 2
// started at frame 0 gives tick@0, tick@1, end@2.
Routine Frames(std::shared_ptr<Trace> trace, int n) {
  for (int i = 0; i < n; ++i) {
    trace->Add("tick");
    co_await NextFrame{};
  }
  trace->Add("end");
}

Routine Child(std::shared_ptr<Trace> trace) {
  trace->Add("child-start");
  co_await NextFrame{};
  trace->Add("child-end");
}

Routine Parent(std::shared_ptr<Trace> trace) {
  trace->Add("parent-start");
  // The child starts in the same frame, and the parent goes on in the frame in which the child
  // ends, so awaiting a routine adds no frame of its own.
  co_await Child(trace);
  trace->Add("parent-resumed");
  co_await NextFrame{};
  trace->Add("parent-end");
}

Routine UntilFlag(std::shared_ptr<Trace> trace, std::shared_ptr<bool> flag, std::shared_ptr<int> checks) {
  // The lambda captures the shared pointers by copy, so the test can flip the flag and read the
  // count from outside while the routine sleeps.
  co_await WaitUntil{[flag, checks] {
    ++*checks;
    return *flag;
  }};
  trace->Add("flag");
}
// The routine holds its own copy of the Later, yet a value given through the test's copy reaches
// it, so copies must share one state.
Routine AwaitLater(std::shared_ptr<Trace> trace, Later<std::string> value) {
  const std::string got = co_await value;
  trace->Add("got " + got);
}
}  // namespace

TEST(Routine, ALaterWakesItsRoutineOnThePassAfterItIsGiven_WithTheFirstValue) {
  Scene scene;
  auto& host = GameObject::Create("host")->AddComponent<Host>();
  auto trace = std::make_shared<Trace>();
  // Given before the routine waits, and in the very frame it waits: still a later frame.
  Later<std::string> early;
  early.Give("early");
  host.StartRoutine(AwaitLater(trace, early));
  EXPECT_TRUE(trace->events.empty());
  scene.RunFrame(0.016f);
  EXPECT_EQ(trace->events, std::vector<std::string>{"got early@1"});

  // Given by a callback frames later: asleep until then, awake on the next pass.
  trace->events.clear();
  Later<std::string> late;
  host.StartRoutine(AwaitLater(trace, late));
  const std::function<void(const std::string&)> give = late.Giver();
  scene.RunFrame(0.016f);
  scene.RunFrame(0.016f);
  EXPECT_TRUE(trace->events.empty());
  EXPECT_FALSE(late.Given());
  give("first");
  give("second");  // ignored
  EXPECT_TRUE(late.Given());
  scene.RunFrame(0.016f);
  // Frame 1 served the first half and frames 2 and 3 passed without a value, so the pass after the
  // call to give is frame 4.
  EXPECT_EQ(trace->events, std::vector<std::string>{"got first@4"});
  EXPECT_EQ(scene.Routines().Count(), 0u);
}

TEST(Routine, WaitsEndInTheOrderTheyExpire) {
  Scene scene;
  auto& host = GameObject::Create("host")->AddComponent<Host>();
  auto trace = std::make_shared<Trace>();
  // Started in the reverse of the order they expire, so start order alone could not produce the
  // expected trace.
  host.StartRoutine(WaitThen(trace, "1s", 1.0f));
  host.StartRoutine(WaitThen(trace, "0.5s", 0.5f));
  host.StartRoutine(WaitThen(trace, "0s", 0.0f));
  EXPECT_TRUE(trace->events.empty());  // a zero wait still waits for a later frame
  // At 10 frames a second each frame is 0.1 s, so 0.5 s ends on frame 5 and 1 s on frame 10; 1.2 s
  // leaves room for both.
  scene.Advance(1.2f, 10.0f);
  EXPECT_EQ(trace->events, (std::vector<std::string>{"0s@1", "0.5s@5", "1s@10"}));
}

TEST(Routine, RunsAtOnceUpToItsFirstWaitThenOncePerFrame) {
  Scene scene;
  auto& host = GameObject::Create("host")->AddComponent<Host>();
  auto trace = std::make_shared<Trace>();
  host.StartRoutine(Frames(trace, 2));
  EXPECT_EQ(trace->events, std::vector<std::string>{"tick@0"});
  scene.RunFrame(0.016f);
  scene.RunFrame(0.016f);
  // The routine already ended on frame 2; this extra frame shows that nothing more is added.
  scene.RunFrame(0.016f);
  EXPECT_EQ(trace->events, (std::vector<std::string>{"tick@0", "tick@1", "end@2"}));
  EXPECT_EQ(scene.Routines().Count(), 0u);
}

TEST(Routine, AwaitingAnotherRoutineResumesWhenItEnds) {
  Scene scene;
  auto& host = GameObject::Create("host")->AddComponent<Host>();
  auto trace = std::make_shared<Trace>();
  host.StartRoutine(Parent(trace));
  scene.Advance(0.1f, 30.0f);
  EXPECT_EQ(trace->events, (std::vector<std::string>{"parent-start@0", "child-start@0", "child-end@1",
                                                     "parent-resumed@1", "parent-end@2"}));
}

TEST(Routine, WaitUntilIsTestedOncePerFrame) {
  Scene scene;
  auto& host = GameObject::Create("host")->AddComponent<Host>();
  auto trace = std::make_shared<Trace>();
  auto flag = std::make_shared<bool>(false);
  auto checks = std::make_shared<int>(0);
  host.StartRoutine(UntilFlag(trace, flag, checks));
  scene.RunFrame(0.016f);
  scene.RunFrame(0.016f);
  // Exactly 2 after two frames means that starting the routine did not test the condition; a test
  // at the start would make it 3.
  EXPECT_EQ(*checks, 2);
  *flag = true;
  scene.RunFrame(0.016f);
  EXPECT_EQ(trace->events, std::vector<std::string>{"flag@3"});
}

TEST(Routine, StopsWhenItsHostIsDestroyedAndFreesItsFrame) {
  Scene scene;
  GameObject* go = GameObject::Create("host");
  auto& host = go->AddComponent<Host>();
  auto trace = std::make_shared<Trace>();
  host.StartRoutine(Frames(trace, 100));
  host.StartRoutine(Parent(trace));
  EXPECT_GT(trace.use_count(), 1);
  scene.RunFrame(0.016f);
  Destroy(go);
  scene.RunFrame(0.016f);
  // Counted only after the frame that follows Destroy, so the test does not depend on whether a
  // routine may still run in that frame.
  size_t seen = trace->events.size();
  scene.Advance(0.5f);
  EXPECT_EQ(trace->events.size(), seen);
  EXPECT_EQ(trace.use_count(), 1);  // the routine frames (and their copies of trace) are gone
}

TEST(Routine, StopRoutineEndsOnlyThatRoutine) {
  Scene scene;
  auto& host = GameObject::Create("host")->AddComponent<Host>();
  auto a = std::make_shared<Trace>();
  auto b = std::make_shared<Trace>();
  RoutineId ida = host.StartRoutine(Frames(a, 10));
  host.StartRoutine(Frames(b, 10));
  host.StopRoutine(ida);
  scene.Advance(0.1f);
  // The single event is the tick written inside StartRoutine, before the stop.
  EXPECT_EQ(a->events.size(), 1u);
  EXPECT_GT(b->events.size(), 1u);
  EXPECT_FALSE(scene.Routines().IsRunning(ida));
}

TEST(Routine, AnErrorInsideStopsOnlyThatRoutineWithOneLine) {
  struct Boom {
    static Routine Run() {
      // Waiting first moves the throw to frame 1, so it happens while the scene is stepping its
      // routines and not inside StartRoutine.
      co_await NextFrame{};
      throw std::runtime_error("stage failed");
    }
  };
  Scene scene;
  auto& host = GameObject::Create("host")->AddComponent<Host>();
  auto trace = std::make_shared<Trace>();
  Log::Capture cap;
  host.StartRoutine(Boom::Run());
  host.StartRoutine(Frames(trace, 3));
  scene.Advance(0.2f);
  EXPECT_EQ(cap.Errors().size(), 1u);
  EXPECT_TRUE(cap.Contains("stage failed"));
  // Ticks fall on frames 0, 1 and 2, so reaching end@3 proves this routine outlived the error on
  // frame 1.
  EXPECT_EQ(trace->events.back(), "end@3");
}
