#pragma once
// BoardEvents: what the board tells the HUD and the screens, and the two things it asks of them.
// The board sits below the screens and never includes them: the shell sets the real listener
// (made by the screens) with QuaroGameLogicManager::SetEvents. Until then the default below writes
// one development line per event and does nothing, so the board plays without a HUD. The board's
// own rules (spending a launched power-up, counting merges, paying coin cars) never wait for a
// listener: they are done before the event is sent.
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/cars/HeroCarType.h"

class MergeRewardQuaroS2C;

namespace GameLogic {

class BoardEvents {
public:
  virtual ~BoardEvents() = default;

  // --- the street and the record, for the HUD ---
  // The number of cars on the street changed.
  virtual void CarCountChanged(int32_t count);
  // The record's largest number changed: the target shown moves on.
  virtual void CarTargetChanged();
  virtual void Car2048CountChanged();
  // A merge added score and experience (sent once per merge).
  virtual void ExperienceChanged();
  // A merge may have made a lucky draw available: the HUD shows it, and opens the draw when
  // `mayOpen` and neither the level-up nor the merge-reward screen is open; true when it opened.
  virtual bool OfferLuckyDraw(bool mayOpen);
  // The whole board changed (a level change or a continue).
  virtual void BoardRefreshed();
  // A hero car was launched; its power-up is already taken from the stock.
  virtual void HeroLaunched(HeroCarType carType);
  // A coin car was merged or blown up and its coins paid: they fly from that world point.
  virtual void CoinCarMerged(int32_t coin, const glm::vec3& coinWorldPosition);
  // The direct merge reward was credited: cash icons fly into the HUD.
  virtual void MergeCashCredited();

  // --- what the screens show for the board ---
  // The player reached a new level (1 s after the level-up): the level-up screen, after the
  // merge-reward screen when that one is open.
  virtual void PlayerLevelUp();
  // The street stayed full: the level-fail screen. Its continue button calls
  // UserQuaroManager::PassLevelFailed() and then QuaroGameLogicManager::LevelFailed().
  virtual void StreetFull();
  // The server offers the merge reward: the merge-reward screen with its answer.
  virtual void MergeRewardOffered(std::shared_ptr<MergeRewardQuaroS2C> answer);
  // The merge count reached the rating point: the rating screen.
  virtual void AppraiseDue();
  // Input is held (the mask raised) until released by InputHeld(false).
  virtual void InputHeld(bool on);

  // --- what the board asks ---
  // A screen is open that holds the merge count back (the level-up screen or the lucky draw):
  // merges made under it are not counted.
  virtual bool MergeCountHeld();
  // The level-fail screen is showing: a street that fills again under it is not watched.
  virtual bool LevelFailShown();
  // Screen point (pixels, bottom-left origin) of the HUD's 2048 counter, which the 2048 show flies
  // into; false without a HUD.
  virtual bool Car2048CountScreenPoint(glm::vec2& screenPoint);

protected:
  // The one development line of the default implementation.
  static void NotHeard(const std::string& what);
};

}  // namespace GameLogic
