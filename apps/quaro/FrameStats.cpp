#include "apps/quaro/FrameStats.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {
// Seconds the process has run, from its start time in /proc (the loader and static start-up
// before main count too); 0 when it cannot be read.
double ProcessAge() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  // Fields after the command name start at field 3; the start time is field 22.
  for (int i = 3; i < 22 && rest >> field; ++i) {
  }
  unsigned long long startTicks = 0;
  if (!(rest >> startTicks)) return 0;
  timespec boot{};
  if (clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return 0;
  const double now = boot.tv_sec + boot.tv_nsec * 1e-9;
  const double age = now - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return age > 0 && age < 60 ? age : 0;
}

double ProcessCpuSeconds() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}
}  // namespace

FrameStats::FrameStats() : _mainStart(Clock::now()), _startOffset(ProcessAge()), _frameStart(_mainStart) {}

double FrameStats::SinceProcessStart() const {
  return _startOffset + std::chrono::duration<double>(Clock::now() - _mainStart).count();
}

void FrameStats::FrameDone(bool boardReady, int cars, double gameTime) {
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - _frameStart).count();
  if (!boardReady) return;
  _cars = cars;
  const double now = SinceProcessStart();
  if (_firstBoardFrame < 0) {
    _firstBoardFrame = now;
    _firstBoardGameTime = gameTime;
    return;
  }
  // The settling second is a second of the game's own time: a --fast run may play its whole
  // length within one second of the wall clock.
  if (gameTime - _firstBoardGameTime < 1.0) {
    _cpuAtFirstCounted = ProcessCpuSeconds();  // the next frame is the first counted
    return;
  }
  _frameMs.push_back(ms);
  _cpuAtLastCounted = ProcessCpuSeconds();
}

bool FrameStats::Write(const std::string& path) const {
  auto round3 = [](double v) { return std::round(v * 1000.0) / 1000.0; };
  nlohmann::ordered_json j;
  j["first_board_frame_s"] = round3(_firstBoardFrame);
  j["frames"] = _frameMs.size();
  j["frame_ms"] = {{"p50", round3(Percentile(_frameMs, 0.50))},
                   {"p95", round3(Percentile(_frameMs, 0.95))},
                   {"p99", round3(Percentile(_frameMs, 0.99))},
                   {"max", round3(_frameMs.empty() ? 0 : *std::max_element(_frameMs.begin(), _frameMs.end()))}};
  j["cars"] = _cars;
  const double cpuMs = _frameMs.empty() || _cpuAtFirstCounted < 0
                           ? 0
                           : (_cpuAtLastCounted - _cpuAtFirstCounted) * 1000.0 / static_cast<double>(_frameMs.size());
  j["cpu_ms_per_frame"] = round3(cpuMs);
  std::ofstream out(path);
  out << j.dump() << "\n";
  return static_cast<bool>(out);
}
