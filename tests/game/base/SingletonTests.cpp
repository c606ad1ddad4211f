/*
 * Checks two kinds of single instance: one made on first use, even when threads race for it, and
 * one that exists only while a component of its type is awake in a scene. The first lasts until
 * the registry is reset, the second follows its node's life.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "game/base/Singleton.h"
#include "runtime/core/Core.h"

namespace {
struct Counter : Singleton<Counter> {
  // Static, so a registry reset doesn't clear it and the test zeroes it by hand.
  static inline std::atomic<int> made{0};
  Counter() { ++made; }
  int value = 0;
};

struct Panel : MonoSingleton<Panel> {
  int wakes = 0;
  void OnAwake() override { ++wakes; }
};
}  // namespace

TEST(Singleton, MadeOnceOnFirstAccessEvenFromManyThreads) {
  runtime::SingletonRegistry::ResetForTests();
  Counter::made = 0;
  EXPECT_FALSE(Counter::HasInstance());
  std::vector<std::thread> threads;
  std::vector<Counter*> seen(8);
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = &Counter::Instance(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Counter::made, 1);
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
  Counter::Instance().value = 5;
  runtime::SingletonRegistry::ResetForTests();
  EXPECT_EQ(Counter::Instance().value, 0);  // a fresh one after the test reset
}

TEST(MonoSingleton, NoneUntilItsNodeWakesAndTheLaterOneWins) {
  runtime::Scene scene;
  EXPECT_EQ(Panel::Instance(), nullptr);
  runtime::GameObject* holder = runtime::GameObject::Create("ui");
  holder->SetActive(false);
  auto& first = holder->AddComponent<Panel>();
  EXPECT_EQ(Panel::Instance(), nullptr);  // not woken while inactive
  holder->SetActive(true);
  EXPECT_EQ(Panel::Instance(), &first);
  EXPECT_EQ(first.wakes, 1);
  auto& second = runtime::GameObject::Create("ui2")->AddComponent<Panel>();
  EXPECT_EQ(Panel::Instance(), &second);
  // The node goes during the next frame, after which there is no instance, although the first
  // panel is still alive.
  runtime::Destroy(&second.gameObject());
  scene.RunFrame(0.02f);
  EXPECT_EQ(Panel::Instance(), nullptr);
}
