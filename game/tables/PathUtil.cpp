/*
 * Creates a folder, and on request its missing ancestors, treating an empty name or an existing
 * folder as success.
 */
#include "game/tables/PathUtil.h"

#include <system_error>

#include "runtime/core/Log.h"

namespace fs = std::filesystem;

bool PathUtil::DirectoryCreate(const fs::path& dirName, bool recursive) {
  std::error_code ec;
  if (dirName.empty() || fs::is_directory(dirName, ec)) return true;
  const fs::path parent = dirName.parent_path();
  // A root folder can be its own parent, so the comparison with `dirName` stops the recursion
  // there.
  if (recursive && !parent.empty() && parent != dirName && !fs::exists(parent, ec)) {
    if (!DirectoryCreate(parent, true)) return false;
  }
  fs::create_directory(dirName, ec);
  if (ec && !fs::is_directory(dirName)) {
    runtime::Log::Error("PathUtil: cannot create the folder " + dirName.string() + ": " + ec.message());
    return false;
  }
  return true;
}
