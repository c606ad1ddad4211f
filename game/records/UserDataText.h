#pragma once
// The player record written straight to JSON text, for SaveData: building the generic JSON tree
// of a record with a full board (a few thousand values) costs several times the durable write
// itself. It walks the same field lists as the generic writer and the reader (UserDataJson.h), and
// its text reads back exactly as the generic writer's does: the same keys in the same order, absent
// values as null, strings escaped alike, and each float in the fewest digits that read back as
// that float (the generic writer's double printer now and then spends a few more digits on the
// same value).
#include <string>

#include "game/records/UserData.h"

namespace UserDataText {

std::string Write(const UserData& record);

}  // namespace UserDataText
