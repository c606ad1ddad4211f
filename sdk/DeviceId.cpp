/*
 * Keeps one random id in a file of the data folder. LoadOrMake returns the stored line if IsId
 * accepts it, and otherwise makes an id and stores it; a failed store is logged, and the caller
 * still gets the new id.
 */
#include "sdk/DeviceId.h"


#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>

#include "runtime/core/Log.h"

namespace sdk {
namespace fs = std::filesystem;

std::string DeviceId::Make() {
  // Not the game's seeded engine: two installs run with the same --seed are still two devices.
  std::random_device device;
  std::string id;
  static const char* digits = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) {
    // Dashes go in before digits 8, 12, 16 and 20; counting the dashes already added, they land at
    // positions 8, 13, 18 and 23, where IsId looks for them.
    if (i == 8 || i == 12 || i == 16 || i == 20) id.push_back('-');
    id.push_back(digits[device() & 15u]);
  }
  return id;
}

bool DeviceId::IsId(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

std::string DeviceId::LoadOrMake(const std::string& folder) {
  if (folder.empty()) return Make();
  const fs::path file = fs::path(folder) / kFileName;
  {
    std::ifstream in(file);
    std::string text;
    if (in && std::getline(in, text) && IsId(text)) return text;
    // The stream is still good only if a line was read and refused; an absent or empty file passes
    // silently.
    if (in) runtime::Log::Error("desktop SDK: " + file.string() + " does not hold a device id; a new one replaces it");
  }
  const std::string id = Make();
  // Written beside and moved over, so a crash never leaves half an id.
  const fs::path partial = fs::path(folder) / (std::string(kFileName) + ".partial");
  bool kept = false;
  {
    std::ofstream out(partial, std::ios::trunc);
    out << id << '\n';
    out.flush();
    // Checked after the flush, so a full disk shows before the rename replaces the old file.
    kept = static_cast<bool>(out);
  }
  std::error_code ec;
  if (kept) fs::rename(partial, file, ec);
  if (!kept || ec) {
    fs::remove(partial, ec);
    runtime::Log::Error("desktop SDK: cannot keep the device id in " + folder + "; it lasts for this run only");
  }
  return id;
}

}  // namespace sdk
