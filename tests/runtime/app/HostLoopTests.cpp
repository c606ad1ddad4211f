#include <gtest/gtest.h>

#include "runtime/app/HostLoop.h"
#include "runtime/core/Core.h"
#include "runtime/core/Clock.h"

namespace {
// Outside work that stays in flight for a number of waits (like an HTTP exchange).
struct SlowWork : runtime::SceneSystem {
  int waitsLeft = 0;
  int waits = 0;
  bool HasPendingWork() const override { return waitsLeft > 0; }
  // Each wait uses up one unit, so the loop sees pending work for exactly waitsLeft waits and then
  // moves on.
  void WaitForWork(double) override {
    ++waits;
    --waitsLeft;
  }
};
struct QuitListener : runtime::Component {
  int quits = 0;
  void OnApplicationQuit() override { ++quits; }
};
}  // namespace

// Two seconds at 50 frames a second make 100 frames. The three waits add neither frames nor clock
// time, and the quit callback arrives once.
TEST(HostLoop, VirtualClockRunsExactFramesWaitsForWorkAndSendsQuit) {
  runtime::Scene scene;
  runtime::Application::SetTargetFrameRate(50);
  auto& work = scene.AddSystem<SlowWork>();
  work.waitsLeft = 3;
  auto& q = runtime::GameObject::Create("q")->AddComponent<QuitListener>();
  auto clock = runtime::MakeVirtualClock();
  runtime::LoopSettings s;
  s.seconds = 2.0;
  long frames = runtime::RunLoop(scene, *clock, s);
  EXPECT_EQ(frames, 100);
  EXPECT_NEAR(runtime::Time::timeAsDouble(), 2.0, 1e-4);
  EXPECT_EQ(work.waits, 3);
  // The virtual clock did not move while the loop waited.
  EXPECT_NEAR(clock->Now(), 2.0, 1e-6);
  EXPECT_EQ(q.quits, 1);
}

TEST(HostLoop, StopsWhenTheGameQuits) {
  struct Quitter : runtime::Component {
    void Update() override {
      // Quitting during frame 7 lets that frame count, so RunLoop returns 7.
      if (runtime::Time::frameCount() == 7) runtime::Application::Quit();
    }
  };
  runtime::Scene scene;
  runtime::GameObject::Create("q")->AddComponent<Quitter>();
  auto clock = runtime::MakeVirtualClock();
  EXPECT_EQ(runtime::RunLoop(scene, *clock, {}), 7);
}
