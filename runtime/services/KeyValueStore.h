#pragma once
// Strings stored by key: where the game keeps the player record between runs.
//
// SqliteKeyValueStore keeps them in one SQLite file in the data folder; MemoryKeyValueStore keeps
// them in memory for tests and throw-away runs. Main thread only.
#include <map>
#include <string>
#include <string_view>

namespace runtime {

class KeyValueStore {
public:
  virtual ~KeyValueStore() = default;

  // The value stored under `key`; "" when there is none (or it cannot be read, which is logged).
  virtual std::string GetString(std::string_view key) = 0;
  // Replaces the value under `key`. For the SQLite store this is one durable transaction: once it
  // returns true the value survives a crash or power loss. False (logged) when it could not be
  // written; the previous value is then still there.
  virtual bool SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  // Removes the key; true when it was there.
  virtual bool DeleteKey(std::string_view key) = 0;
};

class MemoryKeyValueStore final : public KeyValueStore {
public:
  std::string GetString(std::string_view key) override;
  bool SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) override;
  bool DeleteKey(std::string_view key) override;

private:
  std::map<std::string, std::string, std::less<>> _values;
};

}  // namespace runtime
