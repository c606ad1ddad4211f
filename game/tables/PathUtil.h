#pragma once
// Folder creation for the bundle tool and the file helpers.
#include <filesystem>

class PathUtil {
public:
  // Nothing when the folder exists. Otherwise, with `recursive`, missing ancestors are made first
  // (from the top down); then the folder itself. False (logged) when it could not be made.
  static bool DirectoryCreate(const std::filesystem::path& dirName, bool recursive);
};
