/*
 * Keeps named byte blocks in insertion order and can unpack them into a folder; lookups walk the
 * list.
 */
#include "game/tables/SerializableData.h"

#include "game/tables/FileUtil.h"
#include "runtime/core/Log.h"

void SerializableData::Set(std::string key, std::vector<uint8_t> value) {
  for (auto& entry : datas) {
    if (entry.key == key) {
      entry.value = std::move(value);
      return;
    }
  }
  datas.push_back({std::move(key), std::move(value)});
}

// The pointer leads into the entry and may dangle once Set adds another key.
const std::vector<uint8_t>* SerializableData::Find(const std::string& key) const {
  for (const auto& entry : datas)
    if (entry.key == key) return &entry.value;
  return nullptr;
}

bool SerializableData::IsPlainFileName(const std::string& key) {
  if (key.empty() || key == "." || key == "..") return false;
  // The explicit length 3 keeps the NUL in the search set; without it the string would end before
  // that character.
  return key.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool SerializableData::Write(const std::string& path) const {
  // The names are checked in a pass of their own, so a bad key late in the list cannot leave
  // earlier files written.
  for (const auto& entry : datas) {
    if (!IsPlainFileName(entry.key)) {
      runtime::Log::Error("SerializableData: the entry \"" + entry.key +
                          "\" is not a plain file name; nothing was written");
      return false;
    }
  }
  bool ok = true;
  // The write stands before `&& ok`, so after one failure the remaining entries are still tried.
  for (const auto& entry : datas) ok = FileUtil::WriteAllBytes(path + entry.key, entry.value) && ok;
  return ok;
}
