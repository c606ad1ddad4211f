#pragma once
// SerializableData: the table bundle's container, table file name (with its extension) to the
// file's bytes, in the order the entries were added.
#include <cstdint>
#include <string>
#include <vector>

class SerializableData {
public:
  struct Entry {
    std::string key;
    std::vector<uint8_t> value;
  };
  // Keys are unique; Set keeps the place of a key it replaces.
  std::vector<Entry> datas;

  void Set(std::string key, std::vector<uint8_t> value);
  const std::vector<uint8_t>* Find(const std::string& key) const;

  // Writes every entry to `path` + key (so `path` ends with a separator), creating folders as
  // needed. A key that is not a plain file name ("", ".", "..", or one holding '/', '\\' or a
  // NUL) would write outside `path`: it is refused with an error line and nothing is written.
  // False when any entry was refused or could not be written.
  bool Write(const std::string& path) const;
  // Whether `key` names a file directly inside a folder.
  static bool IsPlainFileName(const std::string& key);
};
