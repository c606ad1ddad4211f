#pragma once
// The player's key-value store on disk: one SQLite file (write-ahead log, full sync), each
// SetString one transaction.
//
// A file that is damaged or cannot be opened never stops the game and is never deleted: Open reads
// every entry that can still be read from it (through the table alone, whatever state its index
// is in), logs one error line, moves the file (with its -wal and -shm companions) aside as
// "<name>.damaged-<YYYYMMDD-HHMMSS>", and starts a fresh store at the same path holding the
// entries it could read. Only when none could be read does the fresh store start empty.
#include <memory>
#include <string>

#include "runtime/services/KeyValueStore.h"

namespace runtime {

class SqliteKeyValueStore final : public KeyValueStore {
public:
  // Opens (or creates, with its folder) the store at `path`. None, with an error line logged,
  // only when no store can be had there at all: the folder cannot be written, the path is a
  // folder, another process holds the file locked, or the disk fails or refuses the file (its
  // rights): none of those is set aside, as the file may be sound.
  static std::unique_ptr<SqliteKeyValueStore> Open(const std::string& path);
  ~SqliteKeyValueStore() override;
  SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
  SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

  std::string GetString(std::string_view key) override;
  bool SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) override;
  bool DeleteKey(std::string_view key) override;

  const std::string& Path() const;
  // Where Open put a damaged file it found ("" when the file was fine).
  const std::string& MovedAsidePath() const;

private:
  struct Impl;
  explicit SqliteKeyValueStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace runtime
