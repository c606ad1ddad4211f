// The board's frame against its physics step. A headless board on the real content with 15 and
// with 40 cars; every half second two cars of one number are pushed into each other, so merges,
// jumps, pop-ins, effects and explosions keep happening, and new cars keep the count up. Frames
// are 0.02 s, one physics step each. Two systems around the physics system time its step inside
// every frame, so the two sides are measured interleaved in one run, frame by frame; their
// medians are compared. The last line is "board frame ratio: X.XX" at 40 cars (goal <= 1.5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "game/base/RoutineHost.h"
#include "game/board/BoardComponents.h"
#include "game/board/BoardStartUp.h"
#include "game/board/Game.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/GameGenerate.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/app/WindowHost.h"
#include "runtime/assets/Resources.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/Core.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsComponents.h"
#include "runtime/physics/PhysicsSettings.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/services/KeyValueStore.h"
#include "runtime/services/Random.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/ProfileAccess.h"

namespace {

using Clock = std::chrono::steady_clock;

struct StepClock {
  Clock::time_point start;
  double seconds = 0;
};

class StepStart final : public runtime::SceneSystem {
public:
  explicit StepStart(StepClock& c) : _c(c) {}
  void OnFixedStep(runtime::Scene&, float) override { _c.start = Clock::now(); }

private:
  StepClock& _c;
};

class StepEnd final : public runtime::SceneSystem {
public:
  explicit StepEnd(StepClock& c) : _c(c) {}
  void OnFixedStep(runtime::Scene&, float) override {
    _c.seconds += std::chrono::duration<double>(Clock::now() - _c.start).count();
  }

private:
  StepClock& _c;
};

class Host final : public runtime::Component {
public:
  void Awake() override { RoutineHost::Set(this); }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Result {
  double frame, physics;
};

Result Run(int cars, int frames) {
  runtime::SingletonRegistry::ResetForTests();
  runtime::TimeControl::Reset();
  runtime::Random::Global().Seed(11);
  runtime::Resources::ClearRoots();
  runtime::Resources::AddRoot(QUARO_BENCH_CONTENT_DIR);
  runtime::Resources::AddRoot(QUARO_BENCH_GENERATED_CONTENT_DIR);
  runtime::Resources::Refresh();
  if (auto text = runtime::Resources::LoadText("Settings/Physics"))
    if (auto settings = runtime::PhysicsSettings::Parse(*text)) settings.settings->Apply();

  StepClock clock;
  auto scene = std::make_unique<runtime::Scene>();
  runtime::AddHeadlessSystems(*scene);
  scene->AddSystem<StepStart>(clock);
  runtime::Physics::EnsureSystem(*scene);
  scene->AddSystem<StepEnd>(clock);
  runtime::GameObject::Create("RoutineHost")->AddComponent<Host>();
  runtime::GameObject::Create("Audios");
  TableQuaroManager::Instance().Init();
  auto& users = UserQuaroManager::Instance();
  users.UseStore(std::make_unique<runtime::MemoryKeyValueStore>());
  ProfileTestAccess::Slot() = std::make_unique<UserData>();
  ProfileTestAccess::Slot()->CarMaxNumber = 2048;  // every merge is an ordinary one
  AudioQuaroManager::Instance().Init();
  auto& logic = GameLogic::QuaroGameLogicManager::Instance();
  if (!GameLogic::StartBoard()) {
    std::fprintf(stderr, "board_bench: the board did not build\n");
    std::exit(1);
  }
  logic.CanPlay = true;
  const int32_t numbers[] = {4, 8, 16, 32, 64, 128, 256, 512};
  auto place = [&](int i, int32_t number, float z) {
    const glm::quat half = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    GameLogic::EnemyKeyInfo info(
        GameLogic::TransformCopy({-2.4f + 1.2f * (i % 5), 0.0f, z}, half, glm::vec3(1.0f)), number, false);
    return logic.GameGenerate->SingleEnemyGenerate->Spawn(info);
  };
  for (int f = 0; f < 40; ++f) scene->RunFrame(0.02f);  // the fresh board is placed
  int next = 0;
  auto topUp = [&] {
    while (logic.EnemyCount() < cars) {
      place(next, numbers[next % 8], 5.5f + 2.2f * static_cast<float>((next / 5) % 8));
      ++next;
    }
  };
  topUp();
  std::vector<double> frameTimes, physicsTimes;
  for (int f = 0; f < frames; ++f) {
    if (f % 25 == 0) {
      // Two equal cars into each other.
      runtime::GameObject* a = place(f, 16, 19.0f);
      runtime::GameObject* b = place(f, 16, 21.4f);
      if (a && b) b->GetComponent<runtime::Rigidbody>()->SetVelocity({0, 0, -5});
    }
    if (f % 25 == 12) topUp();
    clock.seconds = 0;
    const auto t0 = Clock::now();
    scene->RunFrame(0.02f);
    const double frame = std::chrono::duration<double>(Clock::now() - t0).count();
    if (f >= 50) {
      frameTimes.push_back(frame);
      physicsTimes.push_back(clock.seconds);
    }
  }
  runtime::Tweens::KillAll();
  scene.reset();
  runtime::SingletonRegistry::ResetForTests();
  return {Median(frameTimes), Median(physicsTimes)};
}

}  // namespace

int main() {
  runtime::RegisterCoreComponents();
  runtime::RegisterRenderComponents();
  runtime::RegisterUiComponents();
  runtime::RegisterAudioComponents();
  runtime::RegisterPhysicsComponents();
  GameLogic::RegisterBoardComponents();
  runtime::Log::SetDevMode(false);
  double ratio40 = 0;
  for (int cars : {15, 40}) {
    const Result r = Run(cars, 1500);
    const double ratio = r.physics > 0 ? r.frame / r.physics : 0;
    std::printf("%d cars: frame median %.3f ms, physics step median %.3f ms, ratio %.2f\n", cars, r.frame * 1e3,
                r.physics * 1e3, ratio);
    if (cars == 40) ratio40 = ratio;
  }
  std::printf("board frame ratio: %.2f\n", ratio40);
  return 0;
}
