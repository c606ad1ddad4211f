// A new player in a real window under Xvfb, played by the built-in player (its pointer events go
// through the game's input as a mouse's do) on the fast clock, drawing one frame in sixteen, until
// the saved record says game level 3; the last frame's picture is checked by its pixels.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "runtime/render/ImageIO.h"
#include "runtime/services/SqliteKeyValueStore.h"
#include "tests/apps/QuaroProcess.h"
#include "tests/support/MissingPart.h"

namespace {
namespace fs = std::filesystem;
using apptest::GameProcess;
using apptest::ReadFile;
using apptest::ServerProcess;

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

// An X server of its own on a free display number picked at random (other X servers, of other
// runs, may start beside it), stopped with the test.
class VirtualDisplay {
public:
  bool Start(const std::string& xvfb, std::string* error) {
    std::random_device seed;
    std::mt19937 pick(seed());
    for (int attempt = 0; attempt < 8; ++attempt) {
      const int number = std::uniform_int_distribution<int>(200, 3999)(pick);
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
      const std::string name = ":" + std::to_string(number);
      _pid = fork();
      if (_pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
          dup2(null, STDOUT_FILENO);
          dup2(null, STDERR_FILENO);
        }
        execl(xvfb.c_str(), xvfb.c_str(), name.c_str(), "-screen", "0", "540x960x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
      }
      // Up once its socket is there, and still running a moment later.
      for (int i = 0; i < 100 && !fs::exists(socket); ++i) {
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      int status = 0;
      if (fs::exists(socket) && waitpid(_pid, &status, WNOHANG) == 0) {
        display = name;
        return true;
      }
      Stop();
    }
    if (error) *error = "no X server of its own came up (Xvfb)";
    return false;
  }
  ~VirtualDisplay() { Stop(); }
  std::string display;

private:
  void Stop() {
    if (_pid > 0) {
      kill(_pid, SIGTERM);
      int status = 0;
      waitpid(_pid, &status, 0);
    }
    _pid = -1;
  }
  pid_t _pid = -1;
};

// The output of a short command.
std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

double Share(const runtime::ImageRgba& image, int x0, int y0, int x1, int y1, bool (*test)(int, int, int)) {
  int hits = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
      hits += test(p[0], p[1], p[2]);
    }
  return static_cast<double>(hits) / ((x1 - x0) * (y1 - y0));
}

TEST(WindowedPlay, ANewPlayerInARealWindowReachesGameLevelThree) {
  const std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) QUARO_MISSING_PART("Xvfb is not installed (scripts/packages.txt: xvfb)");
  std::string pattern = (fs::temp_directory_path() / "quaro-windowed-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::string error;
  VirtualDisplay x;
  ASSERT_TRUE(x.Start(xvfb, &error)) << error;
  auto server = ServerProcess::Start(dir / "server", &error, {"--rate-limit", "0", "--test-clock"});
  ASSERT_NE(server, nullptr) << error;

  const fs::path data = dir / "data", shot = dir / "level3.png";
  const std::map<std::string, std::string> env{{"DISPLAY", x.display}, {"SDL_VIDEODRIVER", "x11"},
                                               {"SDL_AUDIODRIVER", "dummy"}};
  const auto started = std::chrono::steady_clock::now();
  GameProcess game({"--fast", "--autoplay", "--draw-every", "16", "--until-level", "3", "--seconds", "2400", "--seed",
                    "3", "--country", "US", "--server", server->BaseUrl(), "--data-dir", data.string(), "--screenshot",
                    shot.string()},
                   dir / "out.txt", env);
  // The game's window is on the X server while it plays, at the phone's size.
  std::string geometry;
  const std::string xdotool = FindProgram("xdotool");
  for (int i = 0; i < 100 && geometry.empty() && !xdotool.empty(); ++i) {
    geometry = Capture("DISPLAY=" + x.display + " '" + xdotool +
                       "' search --onlyvisible --name . getwindowgeometry 2>/dev/null | grep Geometry");
    if (geometry.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const int code = game.Wait(std::chrono::seconds(900));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string log = ReadFile(data / "quaro.log");
  ASSERT_EQ(code, 0) << ReadFile(dir / "out.txt") << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  if (!xdotool.empty()) EXPECT_NE(geometry.find("540x960"), std::string::npos) << geometry;
  std::printf("windowed play to game level 3: %.1f s of wall time\n", wall);

  // The saved record: a new player (one registration), now on game level 3.
  auto store = runtime::SqliteKeyValueStore::Open((data / "PlayerData.db").string());
  ASSERT_TRUE(store);
  const auto record = nlohmann::json::parse(store->GetString("UserData"), nullptr, false);
  ASSERT_TRUE(record.is_object());
  EXPECT_GE(record.value("GameLevel", 0), 3);
  EXPECT_NE(log.find("game level 3 reached"), std::string::npos);
  // A passing run is no fault: not one error line, to its last frame.
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log.substr(log.find("[error]") == std::string::npos ? 0 : log.find("[error]"), 600);
  const std::string access = ReadFile(server->accessLog());
  int registrations = 0;
  for (size_t at = access.find("/pop/base/logon"); at != std::string::npos; at = access.find("/pop/base/logon", at + 1))
    ++registrations;
  EXPECT_EQ(registrations, 1);

  // The last frame: the board with the HUD over it.
  std::vector<uint8_t> bytes;
  runtime::ImageRgba image;
  ASSERT_TRUE(runtime::ReadFileBytes(shot.string(), bytes));
  ASSERT_TRUE(runtime::DecodeImage(bytes, image, &error)) << error;
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);
  const auto green = [](int r, int g, int b) { return g > r + 30 && g > b + 30; };
  const auto grey = [](int r, int g, int b) { return std::abs(r - g) < 20 && std::abs(g - b) < 20 && r > 40 && r < 140; };
  const auto gold = [](int r, int g, int b) { return r > 200 && g > 150 && b < 90; };
  const auto dark = [](int r, int g, int b) { return r < 70 && g < 70 && b < 90; };
  EXPECT_GT(Share(image, 0, 560, 20, 640, green), 0.8) << "no grass at the left edge";
  EXPECT_GT(Share(image, 520, 560, 540, 640, green), 0.8) << "no grass at the right edge";
  EXPECT_GT(Share(image, 150, 700, 390, 900, grey), 0.6) << "no street in the lower middle";
  EXPECT_GT(Share(image, 20, 20, 80, 80, gold), 0.3) << "no cash icon at the top left";
  EXPECT_GT(Share(image, 80, 25, 210, 75, dark), 0.3) << "no balance bar at the top";

  std::error_code ignored;
  if (!std::getenv("QUARO_KEEP_WINDOWED_RUN")) fs::remove_all(dir, ignored);
}

// The same from outside the game: scripts/xplay plays a new player in a real window by xdotool,
// looking only at the window's pixels, until the game has saved a record on game level 2.
TEST(WindowedPlay, APlayerOutsideTheGameReachesGameLevelTwoThroughTheXServer) {
  for (const char* tool : {"Xvfb", "xdotool", "xwd", "python3"})
    if (FindProgram(tool).empty()) QUARO_MISSING_PART(tool << " is not installed (scripts/packages.txt)");
  const char* source = std::getenv("QUARO_SOURCE_DIR");
  const char* binary = std::getenv("QUARO_BINARY_DIR");
  ASSERT_TRUE(source && binary);
  std::string pattern = (fs::temp_directory_path() / "quaro-xplay-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const std::string command = std::string("QUARO_BUILD_DIR='") + binary + "' '" + source +
                              "/scripts/xplay' --no-build --fast --draw-every 4 --until-level 2 --minutes 10 --dir '" +
                              (dir / "run").string() + "' > '" + (dir / "out.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string out = ReadFile(dir / "out.txt");
  std::printf("%s", out.c_str());
  ASSERT_EQ(status, 0) << out << ReadFile(dir / "run" / "xplay.log");
  EXPECT_NE(out.find("xplay PASS: game level 2"), std::string::npos) << out;

  // The player's moves went through the X server: launches and taps, and the game's record.
  auto store = runtime::SqliteKeyValueStore::Open((dir / "run" / "data" / "PlayerData.db").string());
  ASSERT_TRUE(store);
  const auto record = nlohmann::json::parse(store->GetString("UserData"), nullptr, false);
  EXPECT_GE(record.value("GameLevel", 0), 2);
  const std::string log = ReadFile(dir / "run" / "xplay.log");
  EXPECT_NE(log.find("launch"), std::string::npos);
  EXPECT_NE(log.find("tap"), std::string::npos);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
