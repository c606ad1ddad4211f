#pragma once
// The game's two logs: the always-on error log (stderr and a log file in the data folder) and the
// development log, written only in development mode (--dev). Tests capture lines with Log::Capture.
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

enum class LogLevel { Dev, Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
public:
  static void Error(std::string_view text);
  static void Warning(std::string_view text);
  static void Info(std::string_view text);
  // Development log: dropped unless development mode is on.
  static void Dev(std::string_view text);

  static void SetDevMode(bool on);
  static bool DevMode();
  // Also append every written line to this file (empty path: stop).
  static void SetLogFile(const std::string& path);

  // While alive, lines are collected here instead of printed (nested captures stack).
  class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<LogLine>& Lines() const { return _lines; }
    std::vector<std::string> Errors() const;
    bool Contains(std::string_view part) const;
    size_t Count(LogLevel level) const;
    void Clear() { _lines.clear(); }

  private:
    friend class Log;
    std::vector<LogLine> _lines;
    Capture* _previous = nullptr;
  };

private:
  static void Write(LogLevel level, std::string_view text);
};

}  // namespace runtime
