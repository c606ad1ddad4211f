/*
 * Loads the table bundle and spreads its entries over the five table members. The resource is
 * read, unpacked into named entries, and each entry with a known name is parsed into its own
 * table; a final check confirms that none of the five is absent. The first failure logs one line
 * and ends the load. A caller must heed the false result, because some tables may already be
 * filled by then.
 */
#include "game/tables/TableQuaroManager.h"

#include <string>
#include <vector>

#include "game/tables/FileUtil.h"
#include "game/tables/TableParse.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Log.h"

namespace {

void Fail(const std::string& problem) {
  runtime::Log::Error(std::string("TableQuaroManager: the table bundle \"") + TableQuaroManager::kBundlePath +
                      "\" " + problem + "; the game cannot start without its tables");
}

// The table type is deduced from the slot, so passing the right member is enough to select the
// right parser. The slot changes only after parsing and Init are done, so it does not hold a
// half-read table.
template <class Table>
bool ParseInto(const SerializableData::Entry& entry, std::unique_ptr<Table>& slot) {
  auto table = std::make_unique<Table>();
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(entry.value.data()), entry.value.size());
  if (!TableParse::Parse(text, *table, &error)) {
    Fail("holds a broken table file \"" + entry.key + "\": " + error);
    return false;
  }
  table->Init();
  slot = std::move(table);
  return true;
}

}  // namespace

// A key without a '.' is used whole: find then gives npos, and substr up to npos takes the full
// text.
std::string TableQuaroManager::TableName(const std::string& key) { return key.substr(0, key.find('.')); }

bool TableQuaroManager::Init() {
  auto bytes = runtime::Resources::LoadBytes(kBundlePath);
  if (!bytes) {
    Fail("is missing (GetTextAsset not find path: " + std::string(kBundlePath) + ")");
    return false;
  }
  return InitFromBundle(*bytes);
}

bool TableQuaroManager::InitFromBundle(std::span<const uint8_t> bundle) {
  // Cleared first so that a failed reload cannot leave tables from an earlier bundle in use.
  TextTable.reset();
  LevelTable.reset();
  LevelExpTable.reset();
  UnlockTable.reset();
  GlobalTable.reset();
  std::string error;
  auto data = FileUtil::DeserializeTables(bundle, &error);
  if (!data) {
    Fail("is damaged: " + error);
    return false;
  }
  // Later entries of the same table replace earlier ones, as the walk meets them.
  for (const auto& entry : data->datas) {
    const std::string name = TableName(entry.key);
    // Starts as true so that an entry whose name matches none of the five is passed over without
    // an error.
    bool ok = true;
    if (name == "text") ok = ParseInto(entry, TextTable);
    else if (name == "level") ok = ParseInto(entry, LevelTable);
    else if (name == "level_exp") ok = ParseInto(entry, LevelExpTable);
    else if (name == "unlock") ok = ParseInto(entry, UnlockTable);
    else if (name == "global") ok = ParseInto(entry, GlobalTable);
    if (!ok) return false;
  }
  // The absent names are gathered before reporting, so one line lists them together, for example
  // "lacks the table(s): level, global".
  std::string missing;
  const auto need = [&](bool present, const char* name) {
    if (!present) missing += (missing.empty() ? "" : ", ") + std::string(name);
  };
  need(TextTable != nullptr, "text");
  need(LevelTable != nullptr, "level");
  need(LevelExpTable != nullptr, "level_exp");
  need(UnlockTable != nullptr, "unlock");
  need(GlobalTable != nullptr, "global");
  if (!missing.empty()) {
    Fail("lacks the table(s): " + missing);
    return false;
  }
  return true;
}
