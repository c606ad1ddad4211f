#pragma once
// The player record written straight to JSON text, for SaveData: building the generic JSON tree
// of a record with a full board (a few thousand values) costs several times the durable write
// itself. The text is the same the generic writer (UserDataJson.h) gives: the same keys in the
// same order, floats with the fewest digits that read back the same, absent values as null.
#include <string>

#include "game/profile/UserData.h"

namespace UserDataText {

std::string Write(const UserData& record);

}  // namespace UserDataText
