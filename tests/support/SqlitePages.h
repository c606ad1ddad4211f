#pragma once
// Damage of one page of an SQLite file, for tests of what a store makes of a damaged file.
#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace quarotest {

// The page where a b-tree of `table` starts: the table itself (type "table") or its key index
// (type "index"); 0 when there is none.
inline int RootPage(const std::filesystem::path& path, const std::string& table, const std::string& type) {
  sqlite3* db = nullptr;
  int page = 0;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE tbl_name = ?1 AND type = ?2", -1, &stmt,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt, 2, type.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) page = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return page;
}

// Writes 4 KiB of noise over page `page` (the pages are 4 KiB); false when the file is shorter.
inline bool NoiseOverPage(const std::filesystem::path& path, int page, unsigned seed = 42) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t start = static_cast<std::size_t>(page - 1) * 4096;
  if (page < 1 || start + 4096 > bytes.size()) return false;
  std::mt19937 random(seed);
  for (std::size_t i = start; i < start + 4096; ++i) bytes[i] = static_cast<char>(random());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace quarotest
