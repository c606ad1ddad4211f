// Per-frame cost of the runtime: a scene of 2,000 active objects with 2,000 updating components
// and 5,000 running tweens, against a plain loop doing the same arithmetic over the same data
// (the floor). Each side is measured on its own first; the ratio comes from a separate run in
// which the two sides take turns, round after round, and the medians of their rounds are
// compared, so that whatever else the machine does falls on both alike. Prints
// "runtime overhead ratio: X.XX" last.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/core/Core.h"
#include "runtime/tween/Tween.h"

namespace {
constexpr int kObjects = 2000;
constexpr int kTweens = 5000;
constexpr float kDt = 1.0f / 60.0f;

// A typical small behaviour: a wobble driven by game time.
struct Wobble : runtime::Component {
  float phase = 0, speed = 1, amplitude = 1, value = 0;
  void Update() override {
    phase += speed * runtime::Time::deltaTime();
    value = std::sin(phase) * amplitude;
  }
};

struct TweenData {
  float elapsed = 0, duration = 1, from = 0, to = 1;
};

// The scene side: objects with a behaviour each, and looping tweens.
class SceneSide {
public:
  SceneSide() : _sink(kTweens) {
    for (int i = 0; i < kObjects; ++i) {
      auto& w = runtime::GameObject::Create("n")->AddComponent<Wobble>();
      w.speed = 1.0f + static_cast<float>(i % 7);
    }
    for (int i = 0; i < kTweens; ++i) {
      float* out = &_sink[static_cast<size_t>(i)];
      runtime::Tweens::Float(0, 1, 1.0f + static_cast<float>(i % 5), [out](float v) { *out = v; })
          .SetLoops(-1, runtime::LoopType::Yoyo);
    }
    _scene.RunFrame(kDt);
  }
  void Frame() {
    _scene.RunFrame(kDt);
    benchmark::DoNotOptimize(_sink.data());
  }

private:
  runtime::Scene _scene;
  std::vector<float> _sink;
};

// The floor: the same arithmetic over plain arrays.
class PlainSide {
public:
  PlainSide() : _items(kObjects), _tweens(kTweens), _sink(kTweens) {
    for (int i = 0; i < kObjects; ++i) _items[static_cast<size_t>(i)].speed = 1.0f + static_cast<float>(i % 7);
    for (int i = 0; i < kTweens; ++i) _tweens[static_cast<size_t>(i)].duration = 1.0f + static_cast<float>(i % 5);
  }
  void Frame() {
    for (auto& w : _items) {
      w.phase += w.speed * kDt;
      w.value = std::sin(w.phase) * w.amplitude;
    }
    for (size_t i = 0; i < _tweens.size(); ++i) {
      TweenData& t = _tweens[i];
      t.elapsed += kDt;
      double loop = std::floor(t.elapsed / t.duration);
      double local = (t.elapsed - loop * t.duration) / t.duration;
      if (static_cast<long>(loop) % 2 == 1) local = 1 - local;
      float e = runtime::EaseValue(runtime::Ease::OutQuad, static_cast<float>(local));
      _sink[i] = t.from + (t.to - t.from) * e;
    }
    benchmark::DoNotOptimize(_items.data());
    benchmark::DoNotOptimize(_sink.data());
  }

private:
  std::vector<Wobble> _items;
  std::vector<TweenData> _tweens;
  std::vector<float> _sink;
};

void BM_SceneFrame(benchmark::State& state) {
  SceneSide side;
  for (auto _ : state) side.Frame();
}

void BM_PlainLoop(benchmark::State& state) {
  PlainSide side;
  for (auto _ : state) side.Frame();
}

// Both sides in turn: each round runs a few frames of one, then of the other (which goes first
// alternates), and keeps the time per frame of each.
double InterleavedRatio() {
  using Clock = std::chrono::steady_clock;
  constexpr int kRounds = 61;
  constexpr int kFramesPerTurn = 20;
  SceneSide scene;
  PlainSide plain;
  std::vector<double> sceneTimes, plainTimes;
  const auto turn = [&](auto& side, std::vector<double>& times) {
    const auto start = Clock::now();
    for (int f = 0; f < kFramesPerTurn; ++f) side.Frame();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kFramesPerTurn);
  };
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      turn(scene, sceneTimes);
      turn(plain, plainTimes);
    } else {
      turn(plain, plainTimes);
      turn(scene, sceneTimes);
    }
  }
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double sceneFrame = median(sceneTimes);
  const double plainFrame = median(plainTimes);
  std::printf("interleaved, median of %d rounds: scene frame %.1f us, plain loop %.1f us\n", kRounds, sceneFrame,
              plainFrame);
  return plainFrame > 0 ? sceneFrame / plainFrame : 0;
}

BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::ConsoleReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ratio = InterleavedRatio();
  if (ratio > 0) std::printf("runtime overhead ratio: %.2f\n", ratio);
  return 0;
}
