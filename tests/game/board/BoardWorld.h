#pragma once
// A headless board on the real content: the board scene, the level chunks, the car templates, the
// packed tables and real physics, with a recording listener in place of the screens, a fresh player record
// and a scripted server that never answers. Time runs in frames of 1/60 s.
//
//   boardtest::BoardWorld world;              // the board is built, play has begun
//   auto* a = world.Car(16, {0.0f, 15.0f});   // a car of 16 standing at x 0, z 15
//   world.Seconds(1.0f);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/board/BoardEvents.h"
#include "game/board/QuaroGameLogicManager.h"
#include "runtime/core/Scene.h"
#include "runtime/services/ScriptedHttpTransport.h"

class GameContext;
class UserData;
namespace runtime {
class WindowHost;
}

namespace GameLogic {
class EnemyCar;
class Game;
class HeroCar;
}  // namespace GameLogic

namespace boardtest {

// Records every event the board sends to the screens; answers its questions as told.
class RecordingEvents final : public GameLogic::BoardEvents {
public:
  std::vector<std::string> calls;
  std::vector<int32_t> carCounts;
  std::vector<int32_t> coinsPaid;
  bool luckyDrawOpensOnMerge = false;
  bool mergeCountHeld = false;
  bool levelFailShown = false;

  int Count(const std::string& call) const;

  void CarCountChanged(int32_t count) override;
  void CarTargetChanged() override { calls.push_back("CarTargetChanged"); }
  void Car2048CountChanged() override { calls.push_back("Car2048CountChanged"); }
  void ExperienceChanged() override { calls.push_back("ExperienceChanged"); }
  bool OfferLuckyDraw(bool mayOpen) override;
  void BoardRefreshed() override { calls.push_back("BoardRefreshed"); }
  void HeroLaunched(GameLogic::HeroCarType carType) override;
  void CoinCarMerged(int32_t coin, const glm::vec3&) override;
  void MergeCashCredited() override { calls.push_back("MergeCashCredited"); }
  void PlayerLevelUp() override { calls.push_back("PlayerLevelUp"); }
  void StreetFull() override { calls.push_back("StreetFull"); }
  void MergeRewardOffered(std::shared_ptr<MergeRewardQuaroS2C>) override { calls.push_back("MergeRewardOffered"); }
  void AppraiseDue() override { calls.push_back("AppraiseDue"); }
  void InputHeld(bool on) override { calls.push_back(on ? "InputHeld(true)" : "InputHeld(false)"); }
  bool MergeCountHeld() override { return mergeCountHeld; }
  bool LevelFailShown() override { return levelFailShown; }
};

struct BoardOptions {
  uint64_t seed = 7;
  // The record before the board is built (game level, largest number, stored board...).
  std::function<void(UserData&)> record;
  // Play begins at once (the end of start-up).
  bool canPlay = true;
  // Wait for the fresh board's four cars.
  bool waitForBoard = true;
  // A real window (offscreen under SDL_VIDEODRIVER=offscreen) with the GL drawing back end.
  bool windowed = false;
};

// Options whose record is edited before the board is built.
inline BoardOptions WithRecord(std::function<void(UserData&)> edit) {
  BoardOptions o;
  o.record = std::move(edit);
  return o;
}

class BoardWorld {
public:
  explicit BoardWorld(BoardOptions options = {});
  ~BoardWorld();
  BoardWorld(const BoardWorld&) = delete;
  BoardWorld& operator=(const BoardWorld&) = delete;

  runtime::Scene& scene() { return *_scene; }
  RecordingEvents& events() { return *_events; }
  GameLogic::QuaroGameLogicManager& logic() { return GameLogic::QuaroGameLogicManager::Instance(); }
  GameLogic::Game& game();
  UserData& record();
  runtime::ScriptedHttpTransport& http() { return *_http; }
  bool built() const { return _built; }
  bool windowed() const { return _window != nullptr; }
  // Writes the next drawn frame as a PNG (windowed worlds only); false when it was not written.
  bool Screenshot(const std::string& path);

  void Frames(int count);
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
  // Runs frames until `done` holds or `seconds` have passed; true when it held.
  bool Until(const std::function<bool()>& done, float seconds);

  // A car of `number` standing still on the street at (x, z) of the current chunk, facing the
  // camera as placed cars do; none when the number is off the ladder.
  GameLogic::EnemyCar* Car(int32_t number, glm::vec2 xz);
  // The cars on the street (destroyed ones of this frame left out).
  std::vector<GameLogic::EnemyCar*> Cars() const;
  std::vector<int32_t> Numbers() const;
  // Removes every car at once (no pay-out, no frame needed).
  void ClearStreet();
  // `count` cars standing in rows of five up the street, no two equal neighbours.
  void FillStreet(int count);
  GameLogic::HeroCar* Hero() const;
  // Waits for a waiting hero car; none when none came within 3 s.
  GameLogic::HeroCar* WaitingHero();
  // The screen point of a world point through the board camera.
  glm::vec2 ScreenOf(const glm::vec3& world);

private:
  std::unique_ptr<GameContext> _context;
  std::unique_ptr<runtime::Scene> _scene;
  std::unique_ptr<runtime::WindowHost> _window;
  std::shared_ptr<RecordingEvents> _events;
  runtime::ScriptedHttpTransport* _http = nullptr;
  bool _built = false;
};

}  // namespace boardtest
