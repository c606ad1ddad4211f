#pragma once
// The development log: written only in development mode (--dev), silent on a player's device.
#include <string_view>

#include "runtime/core/Log.h"

class DebugUtil {
public:
  static void Log(std::string_view message) { runtime::Log::Dev(message); }
};
