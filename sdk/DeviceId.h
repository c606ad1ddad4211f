#pragma once
// The desktop's device id: a random id made once per data folder and kept there, so one player's
// runs share it and two data folders are two devices.
#include <string>

namespace sdk {

class DeviceId {
public:
  static constexpr const char* kFileName = "desktop-sdk-id";

  // The id kept in `folder`, made and kept there when there is none (or what is there is not an
  // id). When the folder cannot keep it, the id lives for this run only (one error line).
  static std::string LoadOrMake(const std::string& folder);
  // A fresh random id: 32 hexadecimal digits in the 8-4-4-4-12 pattern.
  static std::string Make();
  static bool IsId(const std::string& text);
};

}  // namespace sdk
