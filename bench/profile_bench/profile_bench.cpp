// The player profile's costs: loading the shipped table bundle, and saving and loading a player
// record that carries a 100-car board snapshot into the real SQLite store. A record save (the
// JSON built from the record, then the durable write) is set against the same durable write of a
// text built beforehand; the store lives in a folder on disk, as on a device. Prints "record save overhead ratio: X.XX" last.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/profile/UserQuaroManager.h"
#include "game/records/UserDataJson.h"
#include "game/records/UserDataText.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Application.h"
#include "runtime/services/SqliteKeyValueStore.h"
#include "tests/support/ProfileAccess.h"

namespace {

namespace fs = std::filesystem;

fs::path& DataDir() {
  static fs::path dir;
  return dir;
}

// A record in mid-game: a full board of 100 cars, a configuration and account details.
void FillRecord(UserData& r) {
  r.UUId = "u-58213311";
  r.SignCount = "g-7";
  r.ConfigQuaroS2CData = ConfigQuaroS2CData{};
  r.Coin = 18250;
  r.Gold.cents = 375;
  r.GameLevel = 23;
  r.Level = 17;
  r.Score = 5310;
  r.GetCarIds = {1, 2, 3, 4};
  r.GetSceneIds = {1, 2};
  r.UserQuaroInfo = UserQuaroInfo{"Name Surname", "5551234567", "player@example.com", "", 1};
  r.EnemyKeyInfos.clear();
  for (int i = 0; i < 100; ++i) {
    const float x = -2.5f + 0.05f * static_cast<float>(i % 100);
    GameLogic::TransformCopy t({x, 0.35f + 0.01f * static_cast<float>(i % 7), 4.0f + 0.3f * static_cast<float>(i)},
                               glm::quat(0.0f, 0.0f, 1.0f, 0.0f), {1.1f, 1.1f, 1.1f});
    t.position = {x, 0.35f, 36.0f + 0.3f * static_cast<float>(i)};
    t.rotation = glm::quat(0.0f, 0.0f, 1.0f, 0.0f);
    GameLogic::EnemyKeyInfo car(t, 4 << (i % 9), i % 13 == 0);
    car.IsCoinCar = i % 17 == 0;
    r.EnemyKeyInfos.push_back(car);
  }
}

UserQuaroManager& ManagerWithRecord() {
  auto& user = UserQuaroManager::Instance();
  if (!ProfileTestAccess::Slot()) {
    user.UseStore(runtime::SqliteKeyValueStore::Open((DataDir() / "bench.db").string()));
    user.CountryCode = "BR";
    user.Init();
    FillRecord(*ProfileTestAccess::Slot());
  }
  return user;
}

void BM_BundleLoad(benchmark::State& state) {
  for (auto _ : state) {
    if (!TableQuaroManager::Instance().Init()) {
      state.SkipWithError("the shipped bundle did not load");
      return;
    }
  }
}

// Every save differs from the one before (SQLite skips a write that changes nothing), so both
// sides pay for a real durable write: the record's coins change, and the built texts alternate.
void BM_RecordSave(benchmark::State& state) {
  auto& user = ManagerWithRecord();
  for (auto _ : state) {
    ProfileTestAccess::Slot()->Coin ^= 1;
    benchmark::DoNotOptimize(user.SaveData());
  }
}

void BM_StoreWriteOfBuiltText(benchmark::State& state) {
  auto& user = ManagerWithRecord();
  const std::string texts[2] = {UserDataText::Write(*ProfileTestAccess::Slot()), [&] {
                                  ProfileTestAccess::Slot()->Coin ^= 1;
                                  return UserDataText::Write(*ProfileTestAccess::Slot());
                                }()};
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(user.Store()->SetString("UserData", texts[i ^= 1]));
}

// The part of a save that is ours: the snapshot in storable form and the record's text.
void BM_RecordText(benchmark::State& state) {
  ManagerWithRecord();
  for (auto _ : state) {
    ProfileTestAccess::Slot()->SerializeObject();
    benchmark::DoNotOptimize(UserDataText::Write(*ProfileTestAccess::Slot()));
  }
}

void BM_RecordLoad(benchmark::State& state) {
  auto& user = ManagerWithRecord();
  user.SaveData();
  for (auto _ : state) {
    auto loaded = runtime::FromJsonText<UserData>(user.Store()->GetString("UserData"));
    loaded->DeserializeObject();
    benchmark::DoNotOptimize(loaded->EnemyKeyInfos.data());
  }
}

BENCHMARK(BM_BundleLoad)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RecordSave)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StoreWriteOfBuiltText)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RecordText)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RecordLoad)->Unit(benchmark::kMicrosecond)->UseRealTime();

class Collect : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> perIteration;  // microseconds of real time
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration) perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

// The ratio, measured apart from the runs above: a save and a write of a built text take turns
// for many rounds, and the medians are compared, so that the disk's moods (other work on the
// machine, the journal's own rhythm) fall on both sides alike.
double SaveOverheadRatio() {
  using Clock = std::chrono::steady_clock;
  auto& user = ManagerWithRecord();
  // Texts that differ from whatever the save before them wrote (and from each other).
  UserData other = *ProfileTestAccess::Slot();
  other.Coin = 900001;
  std::string texts[2] = {UserDataText::Write(other), ""};
  other.Coin = 900002;
  texts[1] = UserDataText::Write(other);
  std::vector<double> saves, writes;
  for (int round = 0; round < 400; ++round) {
    ProfileTestAccess::Slot()->Coin ^= 1;
    auto start = Clock::now();
    user.SaveData();
    saves.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    start = Clock::now();
    user.Store()->SetString("UserData", texts[round & 1]);
    writes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  const double save = median(saves);
  const double write = median(writes);
  std::printf("median record save: %.1f us, median write of a built text: %.1f us\n", save, write);
  return save / write;
}

}  // namespace

int main(int argc, char** argv) {
  const char* binary = std::getenv("QUARO_BINARY_DIR");
  runtime::Resources::AddRoot(std::string(binary && *binary ? binary : QUARO_BUILD_DIR) + "/content");
  std::string pattern = (fs::temp_directory_path() / "quaro-profile-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  DataDir() = pattern;
  runtime::Application::SetPersistentDataPath(pattern);

  benchmark::Initialize(&argc, argv);
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ratio = SaveOverheadRatio();
  runtime::SingletonRegistry::ResetForTests();  // closes the store before its folder goes
  std::error_code ec;
  fs::remove_all(DataDir(), ec);

  const double bundle = reporter.perIteration["BM_BundleLoad/real_time"];
  if (bundle > 0) std::printf("bundle load: %.3f ms (goal 5 ms)\n", bundle / 1000.0);
  std::printf("record save overhead ratio: %.2f\n", ratio);
  return 0;
}
