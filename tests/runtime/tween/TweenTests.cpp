/*
 * Drives tweens through a scene with small fixed frames and checks the values they write, the
 * callbacks they fire and when they stop being active. Each test makes its tweens between frames
 * or inside an Update, advances game time to a chosen moment, then compares against a value worked
 * out from the ease and the elapsed share. Since a new tween begins with the following frame, time
 * spent before that frame does not count towards it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/core/Core.h"
#include "runtime/tween/Tween.h"

using namespace runtime;

namespace {
// Googletest builds a new fixture for each test, so the scene exists before the body creates nodes
// and is torn down after it.
struct TweenTest : ::testing::Test {
  Scene scene;
  Transform& NewNode(const char* name = "n") { return GameObject::Create(name)->transform(); }
  // Frames of 0.01 s: easy arithmetic on game time.
  void Run(float seconds) { scene.Advance(seconds, 100.0f); }
};
}  // namespace

TEST(Ease, PennerValues) {
  // Expected values come from the formulas by hand: OutCubic at 0.5 is 1 - 0.5^3 = 0.875, and
  // InOutQuad at 0.25 is 2 * 0.25^2 = 0.125.
  struct Case {
    Ease ease;
    float t, expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuad, 0.5f, 0.25f},       {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},    {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4)},
      {Ease::InSine, 0.5f, 1 - std::cos(3.14159265f / 4)},
      // Back with overshoot 1.70158: dips below 0 going in, rises past 1 going out.
      {Ease::InBack, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
      {Ease::OutBounce, 1.0f, 1.0f},     {Ease::InExpo, 0.0f, 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease);
  // Overshoot of the back eases.
  EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.0f);
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);
}

TEST_F(TweenTest, MoveEndsAtTargetFollowingTheDefaultEase) {
  Transform& t = NewNode();
  bool completed = false;
  Tweens::Move(t, {10, 0, 0}, 1.0f).OnComplete([&] { completed = true; });
  // Made between frames: it starts with the next one.
  Run(0.5f);
  // OutQuad at half time is 0.75, so x is near 7.5 rather than 5.
  EXPECT_NEAR(t.position().x, 10 * EaseValue(Ease::OutQuad, 0.5f), 1e-3f);
  Run(0.6f);
  // 1.1 s have run on a 1 s tween; the surplus must not carry x past the target.
  EXPECT_FLOAT_EQ(t.position().x, 10);
  EXPECT_TRUE(completed);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayAndLinearEase) {
  Transform& t = NewNode();
  Tweens::LocalMoveAxis(t, 2, 4.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
  Run(0.5f);
  EXPECT_NEAR(t.localPosition().z, 0.0f, 1e-4f);
  Run(0.25f);
  // The delay used up the first 0.5 s, so a quarter of the 1 s move is done: 4 * 0.25 = 1.
  EXPECT_NEAR(t.localPosition().z, 1.0f, 1e-3f);
}

TEST_F(TweenTest, YoyoLoopsComeBackAndEndlessLoopsNeverComplete) {
  Transform& t = NewNode();
  int completes = 0;
  // Twelve loops of 0.06 s take 0.72 s together, so the two runs below, 1.09 s, cover them with
  // room to spare. Completion is counted once for the whole tween, not once per loop.
  Tweens::Scale(t, 0.8f, 0.06f).SetLoops(12, LoopType::Yoyo).SetEase(Ease::OutSine).OnComplete([&] { ++completes; });
  Run(0.09f);  // in the second (backward) loop
  EXPECT_GT(t.localScale().x, 0.8f);
  EXPECT_LT(t.localScale().x, 1.0f);
  Run(1.0f);
  EXPECT_NEAR(t.localScale().x, 1.0f, 1e-5f);  // an even number of yoyo loops ends where it began
  EXPECT_EQ(completes, 1);

  Tween forever = Tweens::Float(0, 1, 0.1f, [](float) {}).SetLoops(-1);
  Run(2.0f);
  EXPECT_TRUE(forever.IsActive());
  forever.Kill();
  EXPECT_FALSE(forever.IsActive());
}

TEST_F(TweenTest, RotateAddsTurnsAboutTheAxes) {
  Transform& t = NewNode();
  Tweens::Rotate(t, {0, 720, 0}, 1.0f, RotateMode::WorldAxisAdd).SetEase(Ease::Linear);
  Run(0.125f);  // 90 degrees in
  // 720 * 0.125 is 90 degrees about y, which turns the z axis onto x. Blending straight from start
  // to end orientation would show no motion, as two full turns end where they began.
  EXPECT_NEAR((t.rotation() * glm::vec3(0, 0, 1)).x, 1.0f, 1e-2f);
  Run(1.0f);
  EXPECT_NEAR((t.rotation() * glm::vec3(0, 0, 1)).z, 1.0f, 1e-4f);

  Transform& wheel = NewNode("wheel");
  // Three turns plus a sector, clockwise about the node's own z.
  Tweens::LocalRotate(wheel, {0, 0, -60 * 2 - 1080}, 2.0f, RotateMode::LocalAxisAdd);
  Run(2.1f);
  // -120 - 1080 is -1200 degrees, and adding four full turns gives 240.
  EXPECT_NEAR(wheel.localEulerAngles().z, 240.0f, 1e-2f);
}

TEST_F(TweenTest, SequenceRunsItemsInOrderWithCallbacksAndIntervals) {
  Transform& t = NewNode();
  std::vector<std::string> log;
  float s = t.localScale().x;
  auto seq = Tweens::NewSequence();
  seq.Append(Tweens::Scale(t, s + 0.2f, 0.2f))
      .AppendCallback([&] { log.push_back("grown@" + std::to_string(t.localScale().x)); })
      .AppendInterval(0.1f)
      .Append(Tweens::Scale(t, 0.0f, 0.3f))
      .Join(Tweens::LocalMoveAxis(t, 1, 2.0f, 0.3f))
      .AppendCallback([&] { log.push_back("gone"); });
  seq.OnComplete([&] { log.push_back("done"); });
  // Timeline: grow until 0.2 s, hold until 0.3 s, then shrink and move together until 0.6 s. The
  // checks fall at 0.25 s in the hold, at 0.45 s halfway through the joined pair, and at 0.75 s
  // after the end.
  Run(0.25f);
  ASSERT_EQ(log.size(), 1u);
  // The log holds the scale as text, so the grow tween must have reached its exact end value
  // before the callback runs.
  EXPECT_EQ(log[0], "grown@" + std::to_string(1.2f));
  EXPECT_NEAR(t.localScale().x, 1.2f, 1e-5f);  // the interval holds
  Run(0.2f);
  EXPECT_LT(t.localScale().x, 1.2f);  // the shrink read its start value when it began
  EXPECT_GT(t.localPosition().y, 0.0f);
  Run(0.3f);
  EXPECT_EQ(log, (std::vector<std::string>{"grown@" + std::to_string(1.2f), "gone", "done"}));
  EXPECT_FLOAT_EQ(t.localScale().x, 0.0f);
  EXPECT_FLOAT_EQ(t.localPosition().y, 2.0f);
}

TEST_F(TweenTest, TweenOfADestroyedTargetDiesSilently) {
  GameObject* go = GameObject::Create("car");
  bool completed = false, updated = false;
  Tween tw = Tweens::Move(go->transform(), {5, 0, 0}, 0.5f).OnComplete([&] { completed = true; });
  auto seq = Tweens::NewSequence();
  seq.Append(Tweens::Scale(go->transform(), 2, 0.5f)).OnUpdate([&] { updated = true; });
  Run(0.1f);
  // The target goes 0.1 s into tweens of 0.5 s; the next run lasts long enough that a surviving
  // tween would have completed.
  Destroy(go);
  Run(1.0f);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_TRUE(updated);  // the sequence itself has no target and runs to its end
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  Transform& t = NewNode();
  int completes = 0;
  Tween tw = Tweens::Move(t, {0, 0, 3}, 10.0f).OnComplete([&] { ++completes; });
  Run(0.1f);
  tw.Kill(true);
  EXPECT_FLOAT_EQ(t.position().z, 3);
  EXPECT_EQ(completes, 1);
  Tween other = Tweens::Move(t, {0, 0, 9}, 1.0f).OnComplete([&] { ++completes; });
  // A plain Kill writes no end value and fires no completion, so z keeps the 3 left by the first
  // tween.
  other.Kill();
  Run(2.0f);
  EXPECT_FLOAT_EQ(t.position().z, 3);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ShakeEndsWhereItBeganAndColourFadesThroughHooks) {
  Transform& t = NewNode();
  t.SetLocalPosition({1, 2, 3});
  Tweens::ShakePosition(t, 0.5f, 0.3f, 20);
  Run(0.2f);
  EXPECT_GT(glm::length(t.localPosition() - glm::vec3(1, 2, 3)), 1e-4f);
  Run(0.5f);
  EXPECT_NEAR(glm::length(t.localPosition() - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);

  glm::vec4 colour(1, 1, 1, 1);
  // The node serves as the tween's target while the two hooks read and write the colour. They
  // capture a local by reference, so it must outlive the tween, which ends within the runs below.
  Tweens::Color(Ref<Object>(&t), [&] { return colour; }, [&](const glm::vec4& c) { colour = c; },
                {1, 1, 1, 0}, 2.0f)
      .SetEase(Ease::InCubic);
  Run(1.0f);
  EXPECT_NEAR(colour.a, 1 - 0.125f, 1e-2f);
  Run(1.1f);
  EXPECT_FLOAT_EQ(colour.a, 0);
}

TEST_F(TweenTest, ATweenMadeDuringAFrameStartsOnTheNextFrame) {
  struct Starter : Component {
    Tween made;
    void Update() override {
      // An empty handle means no tween has been made yet; without this check each Update would
      // start another one.
      if (!made.Core()) made = Tweens::Float(0, 1, 1.0f, [this](float v) { value = v; });
    }
    float value = -1;
  };
  auto& s = GameObject::Create("s")->AddComponent<Starter>();
  scene.RunFrame(0.01f);
  // The setter has not run in the frame that made the tween, so the -1 marker is still there.
  EXPECT_FLOAT_EQ(s.value, -1);
  scene.RunFrame(0.01f);
  EXPECT_GT(s.value, 0);
}
