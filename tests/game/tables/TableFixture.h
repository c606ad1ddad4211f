/*
 * Builds table bundles in memory and loads them into the table manager singleton, so a test can
 * choose its table contents without the shipped bundle. Tables travel as pairs of file name and
 * JSON text: a standard set is made, one entry may be swapped or added, and the result is
 * serialised, compressed and handed to the manager. Nothing here resets the singleton, so that is
 * left to the caller. The temporary folder is independent of all this and lasts as long as its
 * object.
 */
#pragma once
// Test helpers for the configuration tables: bundles made in memory from table texts, a standard
// small set of the five tables, and a fresh folder per test.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/tables/FileUtil.h"
#include "game/tables/TableQuaroManager.h"

namespace tablestest {

using Files = std::vector<std::pair<std::string, std::string>>;

// Copies the bytes as they are, so UTF-8 text passes unchanged and no terminating zero is added.
inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The order is fixed: the tables are first serialised into one block, and that block is then
// compressed.
inline std::vector<uint8_t> MakeBundle(const Files& files) {
  SerializableData data;
  for (const auto& [key, text] : files) data.Set(key, Bytes(text));
  return FileUtil::Compress(FileUtil::SerializeTables(data));
}

// The parameter is written as a JSON string even when it is a number, so "3", "0.3" and "20|40"
// share one field. Arguments go in unescaped and must hold no quotes or backslashes.
inline std::string Global(int id, const std::string& type, const std::string& parameter) {
  return R"({"id": )" + std::to_string(id) + R"(, "type": ")" + type + R"(", "parameter": ")" + parameter + R"("})";
}

// A small but complete set: every global the game reads, targets 8 ... 2048, 30 player levels
// (level n needs 10 * n), two car skins and two scene skins, a few texts.
inline Files StandardTables() {
  std::string levelExp;
  // The comma goes before each entry except the first, since JSON allows none at the end. Level 3
  // becomes id 3, level 3, exp 30.
  for (int level = 1; level <= 30; ++level)
    levelExp += (level > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(level) + R"(, "level": )" +
                std::to_string(level) + R"(, "exp": )" + std::to_string(10 * level) + "}";
  return {
      {"global.json", R"({"list": [)" + Global(1, "defaulExplodedCarCount", "3") + "," +
                          Global(2, "defaultDoubleCarCount", "4") + "," + Global(3, "scorePerMerge", "10") + "," +
                          Global(4, "comboTime", "1.5") + "," + Global(5, "clearPercent", "0.3") + "," +
                          Global(6, "toRandomCoinTimeRange", "20|40") + "," +
                          Global(7, "toRandomCoinRange", "10|30") + "," + Global(8, "defaulCarsCount", "40") + "," +
                          Global(9, "RewardVideoExplodedCarCount", "2") + "," +
                          Global(10, "RewardVideoDoubleCarCount", "2") + "]}"},
      {"level.json", R"({"list": [{"target": 8, "weight": "4_1"}, {"target": 16, "weight": "4_3|8_1"},
          {"target": 256, "weight": "4_2|8_3|16_3|32_1"}, {"target": 512, "weight": "8_3|16_1"},
          {"target": 2048, "weight": "16_2|32_1"}]})"},
      {"level_exp.json", R"({"list": [)" + levelExp + "]}"},
      {"unlock.json", R"({"list": [
          {"id": 1, "level": 1, "type": "car", "unlock_id": 1, "name_id": 201, "coin": 0},
          {"id": 2, "level": 5, "type": "car", "unlock_id": 2, "name_id": 202, "coin": 300},
          {"id": 3, "level": 1, "type": "scene", "unlock_id": 1, "name_id": 301, "coin": 0},
          {"id": 4, "level": 3, "type": "scene", "unlock_id": 2, "name_id": 302, "coin": 500}]})"},
      {"text.json", R"({"list": [
          {"Index": 14, "zh": "{0}级解锁", "en": "Unlocks at level {0}", "pt": "Desbloqueia no nível {0}"},
          {"Index": 201, "en": "Classic", "pt": "Clássico", "fil": ""},
          {"Index": 202, "en": "Taxi", "ja": "タクシー"}]})"},
  };
}

// The set is taken by value, so the caller's copy stays as it was. A known key has its text
// replaced in place; an unknown one is appended as a further table.
inline Files With(Files files, const std::string& key, const std::string& text) {
  for (auto& [k, t] : files)
    if (k == key) {
      t = text;
      return files;
    }
  files.emplace_back(key, text);
  return files;
}

// A failed ASSERT returns from this helper only: the test is marked as failed, but the caller runs
// on.
inline void LoadTables(const Files& files = StandardTables()) {
  ASSERT_TRUE(TableQuaroManager::Instance().InitFromBundle(MakeBundle(files)));
}

class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quaro-tables-XXXXXX").string();
    // mkdtemp writes the unique name over the six X characters, so it needs a writable buffer. On
    // failure the process ends, and no test works with an empty path.
    if (!mkdtemp(pattern.data())) std::abort();
    _path = pattern;
  }
  ~TempDir() {
    // With an error code, remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  // Each object deletes its folder when it goes, so a copy would remove the folder while the other
  // still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return _path; }
  std::string operator/(const std::string& name) const { return (_path / name).string(); }

private:
  std::filesystem::path _path;
};

}  // namespace tablestest
