/*
 * Parses one table file and returns what is wrong with it as readable lines. CheckTableFile turns
 * the key into a table name and picks the row type and check function that belong together.
 * ParseAndCheck joins the two, so a check only ever sees a table that parsed. The checks append to
 * one shared list and go on after a bad row, so a single run reports many faults at once. An empty
 * list means that nothing was found.
 */
#include "apps/quaro-bundle/TableCheck.h"

#include <regex>
#include <set>

#include "game/base/TableNumbers.h"
#include "game/records/CarNumberLadder.h"
#include "game/tables/TableParse.h"
#include "game/tables/TableQuaroManager.h"

namespace {

// Rows are counted from 0 in messages, so the first row of a table reads "list[0]".
std::string Row(const char* table, std::size_t i) { return std::string(table) + " list[" + std::to_string(i) + "]"; }

// Looks up each needed setting by its type and tries to parse its parameter as the kind listed
// beside it. Rows whose type is not in the list are not looked at, so a new setting is only
// covered once it is added there.
void CheckGlobal(const GlobalTable& table, std::vector<std::string>& problems) {
  enum class Kind { Int, Float, IntPair };
  const std::pair<std::string_view, Kind> needed[] = {
      {GlobalTable::defaulExplodedCarCount, Kind::Int}, {GlobalTable::defaultDoubleCarCount, Kind::Int},
      {GlobalTable::RewardVideoExplodedCarCount, Kind::Int}, {GlobalTable::RewardVideoDoubleCarCount, Kind::Int},
      {GlobalTable::defaulCarsCount, Kind::Int}, {GlobalTable::scorePerMerge, Kind::Int},
      {GlobalTable::comboTime, Kind::Float}, {GlobalTable::clearPercent, Kind::Float},
      {GlobalTable::toRandomCoinTimeRange, Kind::IntPair}, {GlobalTable::toRandomCoinRange, Kind::IntPair}};
  for (const auto& [type, kind] : needed) {
    // The first row with the type is the one that is checked; reaching the end of the list means
    // there is none.
    std::size_t i = 0;
    while (i < table.list.size() && table.list[i].type != type) ++i;
    if (i == table.list.size()) {
      problems.push_back("GlobalTable: no row has the type " + std::string(type));
      continue;
    }
    const std::string& text = table.list[i].parameter;
    const std::string where = Row("GlobalTable", i) + " (type " + std::string(type) + "), field parameter: \"" + text + "\" ";
    // Only there to receive the parsed values: the checks ask whether the text parses, not what it
    // says.
    int32_t n = 0;
    float f = 0;
    if (kind == Kind::Int && !TableNumbers::ParseInt32(text, n)) problems.push_back(where + "is not a whole number");
    if (kind == Kind::Float && !TableNumbers::ParseFloat(text, f)) problems.push_back(where + "is not a decimal number");
    if (kind == Kind::IntPair) {
      const auto pieces = TableNumbers::Split(text, '|');
      // "5|10" gives two pieces that both parse and passes; "5" fails on the number of pieces and
      // "5|x" on the second one.
      bool ok = pieces.size() == 2;
      for (auto piece : pieces) ok = ok && TableNumbers::ParseInt32(piece, n);
      if (!ok) problems.push_back(where + "is not two whole numbers joined by '|'");
    }
  }
}

void CheckLevel(const LevelTable& table, std::vector<std::string>& problems) {
  if (table.list.empty()) problems.push_back("LevelTable: the table has no rows");
  // Starting at 0 makes the first target prove itself positive by the same test as the later rows.
  int32_t previous = 0;
  for (std::size_t i = 0; i < table.list.size(); ++i) {
    const LevelInfo& info = table.list[i];
    const std::string where = Row("LevelTable", i) + " (target " + std::to_string(info.target) + ")";
    if (GameLogic::CarNumberRank(info.target) < 0) problems.push_back(where + ", field target: not a car number");
    if (info.target <= previous) problems.push_back(where + ", field target: targets must rise in table order");
    // Set even when the row was wrong, so each row is compared with its direct neighbour: targets
    // 64, 32, 128 report only the 32 as out of order.
    previous = info.target;
    // A weight such as "2_10|4_5" splits into "2_10" and "4_5", and the first of these into number
    // 2 and count 10.
    for (std::string_view piece : TableNumbers::Split(info.weight, '|')) {
      const auto parts = TableNumbers::Split(piece, '_');
      int32_t number = 0;
      int32_t count = 0;
      // The size test has to come first, because the parses after it index both parts. A count of
      // zero or less is refused too, so "2_0" is reported.
      if (parts.size() != 2 || !TableNumbers::ParseInt32(parts[0], number) ||
          !TableNumbers::ParseInt32(parts[1], count) || count <= 0) {
        problems.push_back(where + ", field weight: piece \"" + std::string(piece) + "\" is not number_count");
      } else if (GameLogic::CarNumberRank(number) < 0) {
        problems.push_back(where + ", field weight: " + std::to_string(number) + " is not a car number");
      }
    }
  }
}

// Row i must hold level i + 1, with no gaps or repeats. Levels 1, 2, 4, 5 are reported at list[2]
// and at list[3], since every row after a gap is shifted as well.
void CheckLevelExp(const LevelExpTable& table, std::vector<std::string>& problems) {
  if (table.list.empty()) problems.push_back("LevelExpTable: the table has no rows");
  for (std::size_t i = 0; i < table.list.size(); ++i) {
    const auto& info = table.list[i];
    if (info.level != static_cast<int32_t>(i) + 1)
      problems.push_back(Row("LevelExpTable", i) + ", field level: expected " + std::to_string(i + 1));
    if (info.exp < 0) problems.push_back(Row("LevelExpTable", i) + ", field exp: negative");
  }
}

// The placeholders of a composite format ("{0}", "{1}"), sorted: a translation must carry the same
// ones as the English text, or the player reads a raw "{1}" or misses the number.
std::multiset<std::string> Placeholders(const std::string& text) {
  // Static, so the pattern is compiled once and not again for every text of every language.
  static const std::regex placeholder(R"(\{[0-9]+\})");
  // A multiset ignores order but counts repeats: a translation may turn "{0} of {1}" into "{1}:
  // {0}", but using "{0}" twice where English has it once is a difference.
  std::multiset<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
    found.insert(it->str());
  return found;
}

// Writes the items with spaces between them, or "none", so that a message never ends in a blank.
std::string Joined(const std::multiset<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : " ") + item;
  return out.empty() ? "none" : out;
}

// Every text of the table is one the game shows, so every language column must hold it: an empty
// column would show the English text to that market.
void CheckText(const TextTable& table, std::vector<std::string>& problems) {
  std::set<int32_t> seen;
  for (std::size_t i = 0; i < table.list.size(); ++i) {
    const auto& info = table.list[i];
    const std::string where = Row("TextTable", i) + " (Index " + std::to_string(info.Index) + ")";
    // The insert fails from the second use of an Index on, so the later row is the one named. Its
    // texts are still checked.
    if (!seen.insert(info.Index).second)
      problems.push_back(where + ", field Index: " + std::to_string(info.Index) + " appears twice");
    if (info.en.empty()) {
      problems.push_back(where + ", field en: every text needs its English form");
      // Without the English text there are no placeholders to compare with, so the row's other
      // columns are left alone.
      continue;
    }
    const auto english = Placeholders(info.en);
    for (const TextInfo::Column& column : TextInfo::Columns()) {
      // Each column carries a pointer to a member of TextInfo, so this one loop reads whichever
      // languages Columns() lists.
      const std::string& text = info.*column.text;
      const std::string field = where + ", field " + std::string(column.language);
      if (text.empty()) {
        problems.push_back(field + ": empty (\"" + info.en + "\" has no " + std::string(column.language) + " text)");
        // An empty text is reported once, not a second time for the placeholders it lacks.
        continue;
      }
      if (const auto own = Placeholders(text); own != english)
        problems.push_back(field + ": placeholders " + Joined(own) + " differ from en's " + Joined(english));
    }
  }
}

void CheckUnlock(const UnlockTable& table, std::vector<std::string>& problems) {
  // Ids are unique per kind: a car and a scene may both use 3, but two cars may not.
  std::set<std::pair<bool, int32_t>> seen;
  for (std::size_t i = 0; i < table.list.size(); ++i) {
    const auto& info = table.list[i];
    if (info.type != "car" && info.type != "scene")
      problems.push_back(Row("UnlockTable", i) + ", field type: \"" + info.type + "\" is neither car nor scene");
    if (!seen.insert({info.IsCar(), info.unlock_id}).second)
      problems.push_back(Row("UnlockTable", i) + ", field unlock_id: " + std::to_string(info.unlock_id) + " appears twice");
    // Levels count from 1, while a price of 0 is allowed.
    if (info.level < 1 || info.coin < 0) problems.push_back(Row("UnlockTable", i) + ": level below 1 or negative price");
  }
}

// Table is named by the caller and must be the type that the check takes. When parsing fails, the
// parser's message is the only problem returned and the check does not run.
template <class Table, class Check>
std::vector<std::string> ParseAndCheck(std::string_view text, Check check) {
  Table table;
  std::string error;
  if (!TableParse::Parse(text, table, &error)) return {error};
  std::vector<std::string> problems;
  check(table, problems);
  return problems;
}

}  // namespace

std::vector<std::string> CheckTableFile(const std::string& key, std::string_view text) {
  const std::string name = TableQuaroManager::TableName(key);
  if (name == "global") return ParseAndCheck<GlobalTable>(text, CheckGlobal);
  if (name == "level") return ParseAndCheck<LevelTable>(text, CheckLevel);
  if (name == "level_exp") return ParseAndCheck<LevelExpTable>(text, CheckLevelExp);
  if (name == "text") return ParseAndCheck<TextTable>(text, CheckText);
  if (name == "unlock") return ParseAndCheck<UnlockTable>(text, CheckUnlock);
  // A name without a line above gives the same empty result as a sound file, so a new table needs
  // its own line here to be checked.
  return {};
}
