/*
 * Sends log messages to the console and an optional file, or into a capture object while one is
 * active. The level functions all go through Write, which holds one mutex while it chooses the
 * destination and emits the line. Captures are chained through the predecessor each one saves, so
 * they must end in the reverse of the order they began.
 */
#include "runtime/core/Log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace runtime {
namespace {
std::mutex g_mutex;
bool g_devMode = false;
std::ofstream g_file;
Log::Capture* g_capture = nullptr;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Dev: return "[dev] ";
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "";
}
}  // namespace

void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Dev(std::string_view text) {
  if (g_devMode) Write(LogLevel::Dev, text);
}

void Log::SetDevMode(bool on) { g_devMode = on; }
bool Log::DevMode() { return g_devMode; }

// An empty path just closes the current file. Otherwise the new file is opened for appending, so
// its earlier content stays.
void Log::SetLogFile(const std::string& path) {
  std::lock_guard lock(g_mutex);
  if (g_file.is_open()) g_file.close();
  if (!path.empty()) g_file.open(path, std::ios::app);
}

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(g_mutex);
  // The newest capture alone receives the message, without prefix or newline, and neither console
  // nor file sees it.
  if (g_capture) {
    g_capture->_lines.push_back({level, std::string(text)});
    return;
  }
  std::string line = Prefix(level);
  line.append(text);
  line.push_back('\n');
  std::fputs(line.c_str(), level == LogLevel::Error || level == LogLevel::Warning ? stderr : stdout);
  if (level != LogLevel::Error) std::fflush(stdout);
  if (g_file.is_open()) {
    g_file << line;
    // Flushing after each line keeps the file current even if the process then crashes.
    g_file.flush();
  }
}

Log::Capture::Capture() {
  std::lock_guard lock(g_mutex);
  _previous = g_capture;
  g_capture = this;
}

Log::Capture::~Capture() {
  std::lock_guard lock(g_mutex);
  g_capture = _previous;
}

std::vector<std::string> Log::Capture::Errors() const {
  std::vector<std::string> out;
  for (const auto& l : _lines)
    if (l.level == LogLevel::Error) out.push_back(l.text);
  return out;
}

// Looks at messages of every level, one at a time, so text split over two messages is not found.
bool Log::Capture::Contains(std::string_view part) const {
  for (const auto& l : _lines)
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

size_t Log::Capture::Count(LogLevel level) const {
  size_t n = 0;
  for (const auto& l : _lines) n += l.level == level ? 1 : 0;
  return n;
}

}  // namespace runtime
