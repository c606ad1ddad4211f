#pragma once
// Reading one table file. A table file is a JSON object whose key "list" holds the records; a
// record's keys are its field names, in any order; a key the record lacks (or null) keeps the
// field's default and keys that match no field are ignored. A shipped table must be exact, so
// anything else (not JSON, no "list" array, a row that is not an object, a field of the wrong
// type) fails with a reason naming the table, the row and the field.
#include <string>
#include <string_view>

#include "game/tables/GlobalTable.h"
#include "game/tables/LevelExpTable.h"
#include "game/tables/LevelTable.h"
#include "game/tables/TextTable.h"
#include "game/tables/UnlockTable.h"

namespace TableParse {

bool Parse(std::string_view text, GlobalTable& table, std::string* error);
bool Parse(std::string_view text, LevelTable& table, std::string* error);
bool Parse(std::string_view text, LevelExpTable& table, std::string* error);
bool Parse(std::string_view text, TextTable& table, std::string* error);
bool Parse(std::string_view text, UnlockTable& table, std::string* error);

}  // namespace TableParse
