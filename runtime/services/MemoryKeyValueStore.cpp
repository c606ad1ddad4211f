/*
 * Implements the store on an ordered map whose transparent comparator lets lookups use the view
 * directly, building a key string only on insertion.
 */
#include "runtime/services/KeyValueStore.h"

namespace runtime {

// A missing key and a stored empty string look alike here; HasKey tells them apart.
std::string MemoryKeyValueStore::GetString(std::string_view key) {
  const auto it = _values.find(key);
  return it == _values.end() ? std::string() : it->second;
}

bool MemoryKeyValueStore::SetString(std::string_view key, std::string_view value) {
  const auto it = _values.find(key);
  if (it == _values.end())
    _values.emplace(std::string(key), std::string(value));
  else
    it->second.assign(value);
  return true;
}

bool MemoryKeyValueStore::HasKey(std::string_view key) { return _values.find(key) != _values.end(); }

bool MemoryKeyValueStore::DeleteKey(std::string_view key) {
  const auto it = _values.find(key);
  if (it == _values.end()) return false;
  _values.erase(it);
  return true;
}

}  // namespace runtime
