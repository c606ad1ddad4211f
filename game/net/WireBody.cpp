#include "game/net/WireBody.h"

#include <algorithm>
#include <utility>

namespace WireBody {

void HyphenateKeys(runtime::json::Json& value) {
  if (value.is_array()) {
    for (auto& item : value) HyphenateKeys(item);
    return;
  }
  if (!value.is_object()) return;
  runtime::json::Json renamed = runtime::json::Json::object();
  for (auto it = value.begin(); it != value.end(); ++it) {
    std::string key = it.key();
    std::replace(key.begin(), key.end(), '_', '-');
    HyphenateKeys(it.value());
    // Two keys that differ only by '_' against '-' cannot both exist in one record; the first wins.
    if (!renamed.contains(key)) renamed[key] = std::move(it.value());
  }
  value = std::move(renamed);
}

}  // namespace WireBody
