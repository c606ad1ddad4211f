#pragma once
// What the screens ask of the board. The board sits below the screens; start-up wiring points these
// at the game logic manager. Each may be left empty: the screen then goes on without it.
#include <cstdint>
#include <functional>

// The waiting hero car's kind, as the board numbers them.
enum class ScreenHeroCar : int32_t { None = -1, Normal = 0, Bomb = 1, Double = 2, Red = 3, Rush = 4 };

struct ScreenLinks {
  // The kind of hero car waiting on the start line (None when there is none).
  std::function<ScreenHeroCar()> HeroCar;
  // Puts a bomb or double car on the start line in place of the waiting hero car when it may.
  std::function<void(ScreenHeroCar)> SpawnHero;
  // A launched car: hide the start line and count the next merge.
  std::function<void()> CarLaunched;
  // The next target number after the player's largest.
  std::function<int32_t(int32_t carMaxNumber)> NextCarNumber;
  // Continue after a failed level: clears a share of the board.
  std::function<void()> LevelFailed;
  // Lets play begin (the guide's start button).
  std::function<void()> EnablePlay;

  static ScreenLinks& Get();
};
