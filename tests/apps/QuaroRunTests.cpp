// The quaro executable end to end: start-up against a real local game server, saving on the way
// out, the windowed run's screenshot, and refused command lines.
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "protocol/Protocol.h"
#include "runtime/services/SqliteKeyValueStore.h"
#include "tests/apps/QuaroProcess.h"
#include "runtime/render/ImageIO.h"
#include "tests/support/MissingPart.h"

namespace {
namespace fs = std::filesystem;
using apptest::GameProcess;
using apptest::ReadFile;
using apptest::ServerProcess;

class QuaroRun : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quaro-run-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _dir = pattern;
    fs::create_directories(_dir / "server");
    std::string error;
    _server = ServerProcess::Start(_dir / "server", &error);
    ASSERT_NE(_server, nullptr) << error;
  }
  void TearDown() override {
    _server.reset();
    std::error_code ignored;
    fs::remove_all(_dir, ignored);
  }

  fs::path data() const { return _dir / "data"; }
  std::vector<std::string> Args(std::vector<std::string> extra) const {
    std::vector<std::string> args{"--server", _server->BaseUrl(), "--data-dir", data().string(), "--dev"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  int Run(std::vector<std::string> extra, const std::map<std::string, std::string>& env = {}) {
    GameProcess game(Args(std::move(extra)), _dir / "out.txt", env);
    return game.Wait();
  }
  std::string Output() const { return ReadFile(_dir / "out.txt"); }
  std::string GameLog() const { return ReadFile(data() / "quaro.log"); }
  std::string AccessLog() const { return ReadFile(_server->accessLog()); }
  // The access log's lines of an operation path ("/pop/base/logon").
  int Requests(const std::string& operationPath) const {
    const std::string path = std::string(protocol::kBasePath) + operationPath;
    const std::string log = AccessLog();
    int n = 0;
    for (size_t at = log.find(path); at != std::string::npos; at = log.find(path, at + 1)) ++n;
    return n;
  }
  // The player record the game saved.
  nlohmann::json Record() const {
    auto store = runtime::SqliteKeyValueStore::Open((data() / "PlayerData.db").string());
    if (!store) return nullptr;
    return nlohmann::json::parse(store->GetString("UserData"), nullptr, false);
  }

  fs::path _dir;
  std::unique_ptr<ServerProcess> _server;
};

TEST_F(QuaroRun, HeadlessFastRunGoesThroughEveryStartUpStageAgainstTheLocalServer) {
  ASSERT_EQ(Run({"--headless", "--fast", "--seconds", "5", "--country", "BR"}), 0) << Output();
  const std::string log = GameLog();
  for (int stage = 0; stage <= 10; ++stage)
    EXPECT_NE(log.find("start-up stage " + std::to_string(stage) + "\n"), std::string::npos) << stage;
  EXPECT_NE(log.find("start-up done"), std::string::npos);
  EXPECT_NE(log.find(R"(\"country\":\"BR\")"), std::string::npos);  // the desktop SDK's answer
  // A first start: registration, reset, configuration; then the cash-reward status.
  EXPECT_EQ(Requests("/pop/base/logon"), 1);
  EXPECT_EQ(Requests("/pop/app/initData"), 1);
  EXPECT_EQ(Requests("/pop/app/cfg/v1"), 1);
  EXPECT_EQ(Requests("/pop/cfg/tarList"), 1);
  // The quit at the end of the run saved the record with the server's id for the player.
  const nlohmann::json record = Record();
  ASSERT_TRUE(record.is_object());
  const std::string uuid = record.value("UUId", "");
  // The access log never holds the player's id, only its keyed tag, the same on every line.
  std::smatch player;
  const std::string access = AccessLog();
  ASSERT_FALSE(uuid.empty());
  EXPECT_EQ(access.find(uuid), std::string::npos);
  ASSERT_TRUE(std::regex_search(access, player, std::regex("logon 200 .* player=([0-9a-f]{12})\n")));
  EXPECT_TRUE(std::regex_search(access, std::regex("tarList 200 .* player=" + player[1].str() + "\n")));
  EXPECT_EQ(record.value("SignCount", ""), "desktop");
  EXPECT_TRUE(record.at("ConfigQuaroS2CData").is_object());
  EXPECT_TRUE(fs::exists(data() / "desktop-sdk-id"));
}

TEST_F(QuaroRun, ASecondLaunchIsAReturningPlayerOnTheSameDevice) {
  ASSERT_EQ(Run({"--headless", "--fast", "--seconds", "3", "--country", "BR"}), 0) << Output();
  const std::string device = ReadFile(data() / "desktop-sdk-id");
  const std::string uuid = Record().value("UUId", "");
  ASSERT_EQ(Run({"--headless", "--fast", "--seconds", "3", "--country", "BR"}), 0) << Output();
  EXPECT_EQ(Requests("/pop/base/logon"), 1);  // no second registration
  EXPECT_EQ(Requests("/pop/app/cfg/v1"), 2);
  EXPECT_EQ(ReadFile(data() / "desktop-sdk-id"), device);
  EXPECT_EQ(Record().value("UUId", ""), uuid);
  EXPECT_NE(GameLog().rfind("start-up done"), std::string::npos);
}

TEST_F(QuaroRun, ATerminationRequestEndsTheRunAndSavesTheRecord) {
  GameProcess game(Args({"--headless", "--country", "DE"}), _dir / "out.txt");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (GameLog().find("start-up done") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(GameLog().find("start-up done"), std::string::npos) << Output();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(std::chrono::seconds(20)), 0) << Output();
  const std::string log = GameLog();
  EXPECT_NE(log.find("SaveData: ", log.find("start-up done")), std::string::npos);
  EXPECT_TRUE(Record().is_object());
}

// What a picture of the game is made of, for checks that hold whatever the board looks like.
struct PictureSpread {
  double dominantShare = 1;  // of the pixels, those in the most common colour
  int colours = 0;           // distinct colours, at 4 bits a channel
};
PictureSpread Spread(const runtime::ImageRgba& image, int x0, int y0, int x1, int y1) {
  std::map<int, int> counts;
  int pixels = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++pixels) {
      const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
      ++counts[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
    }
  int most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  return {pixels ? static_cast<double>(most) / pixels : 1.0, static_cast<int>(counts.size())};
}

TEST_F(QuaroRun, TheWindowOpensAndItsScreenshotShowsTheBoard) {
  const fs::path shot = _dir / "shot.png";
  const std::map<std::string, std::string> env{{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};
  const int code = Run({"--fast", "--country", "BR", "--screenshot", shot.string(), "--at", "1.5"}, env);
  if (code == 2 && Output().find("cannot open the game window") != std::string::npos)
    QUARO_MISSING_PART("no OpenGL context here: " << Output());
  ASSERT_EQ(code, 0) << Output();
  EXPECT_NE(GameLog().find("start-up done"), std::string::npos);
  std::vector<uint8_t> bytes;
  runtime::ImageRgba image;
  std::string why;
  ASSERT_TRUE(runtime::ReadFileBytes(shot.string(), bytes));
  ASSERT_TRUE(runtime::DecodeImage(bytes, image, &why)) << why;
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);
  if (const char* keep = std::getenv("QUARO_KEEP_SCREENSHOT"))
    fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);

  // A frame of the game, never one flat colour: the whole picture, and its middle, where the
  // board lies, each show many colours, none of them covering nearly all of it.
  const PictureSpread whole = Spread(image, 0, 0, image.width, image.height);
  EXPECT_LT(whole.dominantShare, 0.9) << "the picture is nearly one colour";
  EXPECT_GE(whole.colours, 24);
  const PictureSpread middle = Spread(image, image.width / 8, image.height / 4, image.width * 7 / 8, image.height * 3 / 4);
  EXPECT_LT(middle.dominantShare, 0.9) << "nothing drawn in the middle of the screen, where the board is";
  EXPECT_GE(middle.colours, 16);

  // The board as the camera sees it at the start of a level: grass along both edges, the grey
  // street down the middle of the lower half, and the cars, in their colours, up the street.
  const auto share = [&](int x0, int y0, int x1, int y1, auto&& test) {
    int hits = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
        hits += test(int{p[0]}, int{p[1]}, int{p[2]});
      }
    return static_cast<double>(hits) / ((x1 - x0) * (y1 - y0));
  };
  const auto green = [](int r, int g, int b) { return g > r + 30 && g > b + 30; };
  const auto grey = [](int r, int g, int b) {
    return std::abs(r - g) < 20 && std::abs(g - b) < 20 && r > 50 && r < 140;
  };
  const auto carColour = [&](int r, int g, int b) {
    return std::max({r, g, b}) - std::min({r, g, b}) > 80 && !green(r, g, b);
  };
  EXPECT_GT(share(0, 560, 20, 640, green), 0.8) << "no grass at the left edge";
  EXPECT_GT(share(520, 560, 540, 640, green), 0.8) << "no grass at the right edge";
  EXPECT_GT(share(110, 640, 190, 760, grey), 0.8) << "no street in the lower middle";
  EXPECT_GT(share(130, 300, 410, 520, carColour), 0.01) << "no cars up the street";
  EXPECT_LT(share(0, 560, 20, 640, carColour), 0.05);
}

// The terminal says what a player needs and no more: no sound library's own lines and one
// information line on a machine without sound, no error line in an ordinary run, and with no
// server one warning for each request that got no answer, not a line per attempt.
TEST_F(QuaroRun, TheTerminalStaysQuiet_WithoutSoundAndWithoutAServer) {
  const fs::path shot = _dir / "shot.png";
  const std::map<std::string, std::string> env{{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "alsa"}};
  const int code = Run({"--fast", "--seconds", "2", "--screenshot", shot.string(), "--at", "1"}, env);
  if (code == 2 && Output().find("cannot open the game window") != std::string::npos)
    QUARO_MISSING_PART("no OpenGL context here: " << Output());
  ASSERT_EQ(code, 0) << Output();
  const auto count = [](const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  std::string out = Output();
  EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
  EXPECT_EQ(out.find("[warning]"), std::string::npos) << out;
  EXPECT_LE(count(out, "no sound device"), 1) << out;
  if (count(out, "no sound device") == 1) EXPECT_NE(out.find("[info] no sound device"), std::string::npos) << out;

  // No server at all: the start-up's request is tried three times and warned about once.
  ASSERT_EQ(Run({"--headless", "--fast", "--seconds", "3", "--server", "http://127.0.0.1:9/vendra"}), 0) << Output();
  out = Output();
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
  const int warnings = count(out, "[warning] RequestAsync Fail ==> ");
  EXPECT_GE(warnings, 1) << out;
  EXPECT_EQ(count(out, "(no attempt left)"), warnings) << out;
  EXPECT_EQ(count(out, "[dev] RequestAsync Fail ==> "), 2 * warnings) << out;  // the attempts before
}

// A headless run with nobody playing says what it did rather than end in silence.
TEST_F(QuaroRun, AHeadlessRunWithoutAPlayer_SaysWhatItDid) {
  ASSERT_EQ(Run({"--headless", "--seconds", "1"}), 0) << Output();
  const std::string out = Output();
  EXPECT_NE(out.find("[info] quaro: 1 s of game time without a window and without a player: no car was launched"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("--autoplay"), std::string::npos) << out;
}

TEST_F(QuaroRun, CommandLinesThatCannotWorkAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"--server", "ftp://example.org/vendra"}, "--server"},
      {{"--server", "http://example.org/vendra"}, "--server"},
      {{"--country", "BRA"}, "--country"},
      {{"--ads", "maybe"}, "--ads"},
      {{"--headless", "--screenshot", "x.png"}, "--screenshot"},
      {{"--report", "r.json"}, "--report, --report-svg and --ad-revenue describe an --autoplay run"},
      {{"--report-svg", "r.svg"}, "--report, --report-svg and --ad-revenue describe an --autoplay run"},
      {{"--ad-revenue", "0.02,0.01"}, "--report, --report-svg and --ad-revenue describe an --autoplay run"},
      {{"--autoplay", "--day-minutes", "0"}, "--day-minutes"},
      {{"--autoplay", "--ad-revenue", "0.02"}, "--ad-revenue"},
      {{"--autoplay", "--ad-revenue", "0.02,0.00001"}, "--ad-revenue"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--data-dir", data().string(), "--headless", "--fast", "--seconds", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    GameProcess game(args, _dir / "out.txt");
    EXPECT_EQ(game.Wait(), 2) << c.says;
    EXPECT_NE(Output().find(c.says), std::string::npos) << Output();
  }
}
}  // namespace

namespace {
// With no display SDL would fall back to an invisible window and the game would run on unseen.
TEST_F(QuaroRun, WithNoDisplayTheWindowIsRefusedWithAHintToRunHeadless) {
  const std::map<std::string, std::string> env{
      {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}, {"SDL_AUDIODRIVER", "dummy"}};
  EXPECT_EQ(Run({"--fast", "--seconds", "1", "--country", "BR"}, env), 2) << Output();
  EXPECT_NE(Output().find("no display"), std::string::npos) << Output();
  EXPECT_NE(Output().find("--headless"), std::string::npos) << Output();
}
}  // namespace

namespace {
// A --fast run plays many game seconds in one second of the wall clock; its frames still count.
TEST_F(QuaroRun, FrameStatsCountTheFramesOfAFastRun) {
  const fs::path stats = _dir / "frames.json";
  ASSERT_EQ(Run({"--headless", "--fast", "--seconds", "4", "--country", "BR", "--frame-stats", stats.string()}), 0)
      << Output();
  const auto j = nlohmann::json::parse(ReadFile(stats), nullptr, false);
  ASSERT_TRUE(j.is_object()) << ReadFile(stats);
  EXPECT_GT(j.value("first_board_frame_s", 0.0), 0.0);
  // About three game seconds after the settling second, at 60 frames a second.
  EXPECT_GT(j.value("frames", 0), 100) << j.dump();
  EXPECT_GE(j["frame_ms"].value("max", -1.0), j["frame_ms"].value("p50", 0.0));
}
}  // namespace
