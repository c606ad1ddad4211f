#pragma once
// TableQuaroManager: the five configuration tables, loaded once at start-up from the table bundle
// "Tables/tables" and read-only afterwards. Before Init every table is none.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "game/base/Singleton.h"
#include "game/tables/GlobalTable.h"
#include "game/tables/LevelExpTable.h"
#include "game/tables/LevelTable.h"
#include "game/tables/TextTable.h"
#include "game/tables/UnlockTable.h"

class TableQuaroManager : public Singleton<TableQuaroManager> {
public:
  static constexpr const char* kBundlePath = "Tables/tables";

  std::unique_ptr<::TextTable> TextTable;
  std::unique_ptr<::LevelTable> LevelTable;
  std::unique_ptr<::LevelExpTable> LevelExpTable;
  std::unique_ptr<::UnlockTable> UnlockTable;
  std::unique_ptr<::GlobalTable> GlobalTable;

  // Loads the bundle resource and fills the tables. The game cannot run without them: a bundle
  // that is missing, not gzip, undecodable, holds a table file that is not that table, or lacks
  // one of the five tables is reported in one error line naming the problem, and Init answers
  // false so start-up stops there.
  bool Init();
  // The same from the bundle's bytes.
  bool InitFromBundle(std::span<const uint8_t> bundle);

  // The table a bundle key fills: the key's text before its first '.' ("level_exp.json" gives
  // "level_exp"; "level.old.json" gives "level"); the comparison with the five names is exact.
  static std::string TableName(const std::string& key);

private:
  friend class Singleton<TableQuaroManager>;
  TableQuaroManager() = default;
};
