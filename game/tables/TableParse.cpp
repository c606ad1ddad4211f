/*
 * Turns the JSON text of a table file into typed records. The overloads at the end differ only in
 * the fields they name; the shared template checks the outer shape, walks the rows and gives each
 * one to the overload's callback. The callback reads fields through a small reader that remembers
 * the first failure, so it needs no checks of its own. Records reach the table only after the
 * whole list has been read.
 */
#include "game/tables/TableParse.h"

#include <type_traits>

#include "runtime/services/Json.h"

namespace TableParse {
namespace {

using runtime::json::Json;

// The wording covers just two field types, so a field of another type would be described as a
// 32-bit whole number in error messages until a branch is added here.
template <class T>
const char* Expected() {
  if constexpr (std::is_same_v<T, std::string>) return "a string";
  else return "a 32-bit whole number";
}

// Reads the fields of one row, stopping at the first one of the wrong type.
class Row {
public:
  // Holds references to the JSON row and the table name without copying them, so it must not
  // outlive either. `error` may be null.
  Row(const Json& row, std::string_view table, std::size_t index, std::string* error)
      : _row(row), _table(table), _index(index), _error(error) {}

  // Returns itself so that reads can be chained. After a failure the later calls in the chain do
  // nothing, which keeps the first error message from being overwritten.
  template <class T>
  Row& Field(const char* key, T& field) {
    if (!_ok) return *this;
    const auto it = _row.find(key);
    // Leaving the field untouched is what preserves its default, so defaults belong in the
    // record's own declaration.
    if (it == _row.end() || it->is_null()) return *this;
    if (!runtime::json::ReadValue(*it, field)) {
      _ok = false;
      if (_error)
        *_error = std::string(_table) + " list[" + std::to_string(_index) + "], field " + key + ": expected " +
                  Expected<T>() + ", found " + runtime::json::KindName(*it);
    }
    return *this;
  }
  bool Ok() const { return _ok; }

private:
  const Json& _row;
  std::string_view _table;
  std::size_t _index;
  std::string* _error;
  bool _ok = true;
};

// `readRow` receives the row reader, a fresh record and the row's index. On any failure `out`
// keeps its former contents, since the rows are gathered in a separate vector first. An empty
// "list" array is accepted and gives an empty table.
template <class Record, class ReadRow>
bool ParseList(std::string_view text, std::string_view table, std::vector<Record>& out, std::string* error,
               ReadRow readRow) {
  Json root;
  std::string why;
  if (!runtime::json::ParseText(text, root, &why)) {
    if (error) *error = std::string(table) + ": " + why;
    return false;
  }
  // Checked before the key lookup, so that a file holding, say, a bare array gets a message about
  // its shape rather than about a missing "list".
  if (!root.is_object()) {
    if (error) *error = std::string(table) + ": the file holds " + runtime::json::KindName(root) + ", not an object";
    return false;
  }
  const auto list = root.find("list");
  if (list == root.end() || !list->is_array()) {
    if (error) *error = std::string(table) + ": the file has no \"list\" array";
    return false;
  }
  std::vector<Record> records;
  records.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& item = (*list)[i];
    if (!item.is_object()) {
      if (error)
        *error = std::string(table) + " list[" + std::to_string(i) + "]: the row is " +
                 runtime::json::KindName(item) + ", not an object";
      return false;
    }
    Record record;
    Row row(item, table, i, error);
    readRow(row, record, i);
    // The reader has already filled in the reason, so only the result is passed on; rows after the
    // bad one are not read.
    if (!row.Ok()) return false;
    records.push_back(std::move(record));
  }
  // Replaces the old records instead of adding to them, so parsing twice into one table does not
  // double its rows.
  out = std::move(records);
  return true;
}

}  // namespace

// "parameter" is read as text even where it holds a number; GlobalTable converts it on request, so
// a malformed number is not noticed here.
bool Parse(std::string_view text, GlobalTable& table, std::string* error) {
  return ParseList(text, "GlobalTable", table.list, error, [](Row& row, GlobalInfo& r, std::size_t) {
    row.Field("id", r.id).Field("type", r.type).Field("parameter", r.parameter);
  });
}

bool Parse(std::string_view text, LevelTable& table, std::string* error) {
  return ParseList(text, "LevelTable", table.list, error, [](Row& row, LevelInfo& r, std::size_t i) {
    row.Field("target", r.target).Field("weight", r.weight);
    // The index is taken from the walk, not from the file, so that errors found later, when the
    // weight text is expanded, can still name the row.
    r.Row = static_cast<int32_t>(i);
  });
}

bool Parse(std::string_view text, LevelExpTable& table, std::string* error) {
  return ParseList(text, "LevelExpTable", table.list, error, [](Row& row, LevelExpInfo& r, std::size_t) {
    row.Field("id", r.id).Field("level", r.level).Field("exp", r.exp);
  });
}

// The key "id" here is a language column, like "en" or "ja"; the record's number is under "Index".
// A language missing from a row stays at its default.
bool Parse(std::string_view text, TextTable& table, std::string* error) {
  return ParseList(text, "TextTable", table.list, error, [](Row& row, TextInfo& r, std::size_t) {
    row.Field("Index", r.Index)
        .Field("zh", r.zh).Field("en", r.en).Field("ja", r.ja).Field("pt", r.pt).Field("ko", r.ko)
        .Field("de", r.de).Field("fr", r.fr).Field("id", r.id).Field("ru", r.ru).Field("bn", r.bn)
        .Field("ne", r.ne).Field("ar", r.ar).Field("ur", r.ur).Field("es", r.es).Field("hi", r.hi)
        .Field("fil", r.fil);
  });
}

bool Parse(std::string_view text, UnlockTable& table, std::string* error) {
  return ParseList(text, "UnlockTable", table.list, error, [](Row& row, UnlockInfo& r, std::size_t) {
    row.Field("id", r.id).Field("level", r.level).Field("type", r.type).Field("unlock_id", r.unlock_id)
        .Field("name_id", r.name_id).Field("coin", r.coin);
  });
}

}  // namespace TableParse
