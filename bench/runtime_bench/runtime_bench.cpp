// Per-frame cost of the runtime: a scene of 2,000 active objects with 2,000 updating components
// and 5,000 running tweens, against a plain loop doing the same arithmetic over the same data
// (the floor). Prints "runtime overhead ratio: X.XX" last.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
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

void BM_SceneFrame(benchmark::State& state) {
  runtime::Scene scene;
  std::vector<float> sink(kTweens);
  for (int i = 0; i < kObjects; ++i) {
    auto& w = runtime::GameObject::Create("n")->AddComponent<Wobble>();
    w.speed = 1.0f + static_cast<float>(i % 7);
  }
  for (int i = 0; i < kTweens; ++i) {
    float* out = &sink[static_cast<size_t>(i)];
    runtime::Tweens::Float(0, 1, 1.0f + static_cast<float>(i % 5), [out](float v) { *out = v; })
        .SetLoops(-1, runtime::LoopType::Yoyo);
  }
  scene.RunFrame(kDt);
  for (auto _ : state) {
    scene.RunFrame(kDt);
    benchmark::DoNotOptimize(sink.data());
  }
}

void BM_PlainLoop(benchmark::State& state) {
  std::vector<Wobble> items(kObjects);
  for (int i = 0; i < kObjects; ++i) items[static_cast<size_t>(i)].speed = 1.0f + static_cast<float>(i % 7);
  std::vector<TweenData> tweens(kTweens);
  for (int i = 0; i < kTweens; ++i) tweens[static_cast<size_t>(i)].duration = 1.0f + static_cast<float>(i % 5);
  std::vector<float> sink(kTweens);
  for (auto _ : state) {
    for (auto& w : items) {
      w.phase += w.speed * kDt;
      w.value = std::sin(w.phase) * w.amplitude;
    }
    for (size_t i = 0; i < tweens.size(); ++i) {
      TweenData& t = tweens[i];
      t.elapsed += kDt;
      double loop = std::floor(t.elapsed / t.duration);
      double local = (t.elapsed - loop * t.duration) / t.duration;
      if (static_cast<long>(loop) % 2 == 1) local = 1 - local;
      float e = runtime::EaseValue(runtime::Ease::OutQuad, static_cast<float>(local));
      sink[i] = t.from + (t.to - t.from) * e;
    }
    benchmark::DoNotOptimize(items.data());
    benchmark::DoNotOptimize(sink.data());
  }
}

BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

class Collect : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> perIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration) perIteration[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double scene = reporter.perIteration["BM_SceneFrame"];
  double floor = reporter.perIteration["BM_PlainLoop"];
  if (floor > 0) std::printf("runtime overhead ratio: %.2f\n", scene / floor);
  return 0;
}
