#pragma once
// A file layer for tests, beneath SQLite, that behaves like a disk losing power: every write and
// truncation reaches the real file at once, but stays apart (as the bytes it replaced) until the
// file is synced. A power cut puts every file back as it was at its last sync, or, with `torn`,
// keeps a random part of the unsynced writes, as a disk that wrote some of its cache would; from
// then on every file opened before the cut fails every read, write and sync, as a stopped
// machine would, until the test has closed them and turned the power back on.
//
// Installed as SQLite's default file system for the process, so the code under test opens its
// databases as it always does. The main database, its write-ahead log and its journal are
// tracked; temporary files and the shared-memory index are not (the index is rebuilt from the
// log after a cut). A file made since its folder was last synced is gone after a cut; as in
// SQLite's own Unix file system, the first sync of a log or journal opened with the right to
// create it syncs its folder. Deleting a file counts as done at once.
#include <cstdint>
#include <string>
#include <vector>

namespace quarotest {

class PowerCutVfs {
 public:
  // The one layer of the process, installed as SQLite's default on first use.
  static PowerCutVfs& Get();

  // Writes, truncations and syncs of tracked files since the power was last turned on.
  std::int64_t Operations() const;
  // The power goes when the operation numbered `operation` (counted from 1, as Operations()
  // counts) is about to run; that operation fails. Zero: no cut is planned.
  void CutAt(std::int64_t operation, bool torn = false, std::uint32_t seed = 1);
  // Cuts the power now.
  void CutNow(bool torn = false, std::uint32_t seed = 1);
  bool PowerIsOff() const;
  // Turns the power back on: files opened from now on work; those opened before stay dead.
  // Also resets the operation count and the syncs and writes seen, and forgets any planned cut.
  void PowerOn();
  // The operation numbers of the syncs of the file at `path` (as SQLite names it) since the
  // power was last turned on.
  std::vector<std::int64_t> SyncsOf(const std::string& path) const;
  // Likewise for its writes.
  std::vector<std::int64_t> WritesOf(const std::string& path) const;
  bool HasWritten(const std::string& path) const;
  // Writes and truncations not yet synced, over all tracked files.
  std::int64_t UnsyncedChanges() const;

 private:
  PowerCutVfs() = default;
};

// The power is on and no cut is planned while one of these lives; the layer is installed.
class PowerCutScope {
 public:
  PowerCutScope() { PowerCutVfs::Get().PowerOn(); }
  ~PowerCutScope() { PowerCutVfs::Get().PowerOn(); }
  PowerCutScope(const PowerCutScope&) = delete;
  PowerCutScope& operator=(const PowerCutScope&) = delete;
  PowerCutVfs* operator->() const { return &PowerCutVfs::Get(); }
};

}  // namespace quarotest
