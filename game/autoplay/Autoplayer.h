#pragma once
// Autoplayer: the built-in player of --autoplay. After every frame it looks at the game the way a
// person looks at the screen (the street and the buttons on show) and plans what its finger does
// next; the finger reaches the game only as pointer events through runtime::Input, the same path
// a mouse or a touch takes, so every press goes through the UI's hit-testing and the real screens.
//
// It launches the hero at an equal car when there is one, spends power-ups when the street gets
// crowded, takes every reward, watches the advertisements it is offered, spins the lucky draw,
// buys skins and withdraws when a tier is met, as far as those screens are there to press. While
// it plays it fills the economy report.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/autoplay/BoardTap.h"
#include "game/autoplay/EconomyReport.h"
#include "game/autoplay/PointerHand.h"
#include "runtime/core/Ref.h"
#include "runtime/services/Random.h"

namespace runtime {
class GameObject;
}

namespace autoplay {

struct AutoplaySettings {
  uint64_t seed = 1;
  bool watchAds = true;
  // The share of screens on which the player takes the advertisement offered; on the others it
  // takes the plain reward (which may come with an interstitial).
  double adAppetite = 0.75;
  double sampleEvery = 30;       // game seconds between report samples
  double stuckAfter = 120;       // game seconds one screen may hold the player before it counts as stuck
  // The advertisements the native part has shown so far, by kind (the app knows the SDK).
  std::function<std::map<std::string, int64_t>()> adsShown;
  // The day of play at a game time (the app's calendar); none: one long day.
  std::function<int32_t(double)> dayAt;
  // Game seconds of play a day (with dayAt): in its last seconds the player launches nothing
  // more and only closes what is on screen, as a person does before putting the phone away.
  double daySeconds = 0;
  AdRevenueEstimate adRevenue;
};

class Autoplayer {
public:
  explicit Autoplayer(AutoplaySettings settings);
  ~Autoplayer();
  Autoplayer(const Autoplayer&) = delete;
  Autoplayer& operator=(const Autoplayer&) = delete;

  // After each frame: look, decide, and queue the finger's samples for the coming frames.
  void AfterFrame();
  // Takes the last readings and closes the report (the run's length is the game time now).
  const EconomyReport& Finish();
  const EconomyReport& report() const { return _report; }
  const BoardCounts& events() const { return *_events; }

private:
  void Observe(double now);
  void Decide(double now);
  bool PressScreenButton(double now);
  bool FillForm(double now, const std::string& screenKey, runtime::GameObject* hud);
  bool PlayBoard(double now);
  bool PressHudExtra(double now);
  void Press(double now, const struct SeenButton& button, const std::string& screenKey);
  void RefreshTiers();
  void ListenToSounds();
  bool WindingDown(double now) const;
  // Ends the day being played: its row is what changed since it began.
  void CloseDay();
  DayRow Totals() const;

  AutoplaySettings _settings;
  runtime::Random _random;
  PointerHand _hand;
  EconomyReport _report;
  std::shared_ptr<BoardCounts> _events = std::make_shared<BoardCounts>();

  double _nextThink = 0;
  double _nextSample = 0;
  double _waitingSince = -1;    // the hero has been waiting since then
  double _heroReactAt = -1;     // when the player reacts to the waiting hero
  double _nextHudExtra = 90;
  double _lastProgress = 0;     // the last game time something changed on screen
  std::string _screenKey;       // the screens open now, by name
  double _screenSince = 0;
  bool _watchAdsHere = true;    // the choice made when this screen came up
  bool _stuckCounted = false;
  double _lastAction = 0;       // the last press or launch
  bool _idleCounted = false;
  std::map<std::string, int32_t> _pressesOnScreen;
  int32_t _hudExtraTurn = 0;
  std::vector<runtime::Ref<runtime::GameObject>> _soundsPlaying;  // effect nodes already counted

  // Last readings of the record.
  bool _haveRecord = false;
  int64_t _coins = 0;
  double _cash = 0;
  int32_t _gameLevel = 0;
  int32_t _luckyDrawCount = 0;
  bool _tiersAsked = false;
  int32_t _tierDay = -1;
  int64_t _cashCents = 0;
  int64_t _cashEarnedCents = 0;
  int64_t _cashWithdrawnCents = 0;
  int32_t _day = 0;             // the day being played
  int32_t _loginDays = 0;       // as the player lives them
  DayRow _dayStart;             // the running totals when it began
  std::vector<std::string> _dayTiersPaid;
  std::map<std::string, int32_t> _payoutsByTier;  // as the server counts them, by "cash 100" / "cars 50"
  bool _payoutsKnown = false;
  int64_t _failCalls = 0;       // the board's calls for the level-fail screen seen so far
  bool _failArmed = true;       // the street has had room since the last failure counted
};

}  // namespace autoplay
