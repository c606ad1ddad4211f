#pragma once
// Progression: the lucky-draw score and its spins, experience and the player level, and the
// merge counts that the rewards follow.
#include <cstdint>

#include "game/profile/RecordPart.h"

class Progression final : public RecordPart {
public:
  // Score steps of one free lucky-draw spin.
  static constexpr int32_t kLuckyDrawStep = 400;

  explicit Progression(UserQuaroManager& owner) : RecordPart(owner) {}

  // Score for one merge: 2 x rank + 2 of the merged number.
  void AddScore(int32_t carNumber);
  void ResetScore();
  bool IsCanLuckyDraw() const;
  float LuckyDrawScoreJinDu() const;
  void CountLuckyDraw();

  // Experience per merge, from the global table (-1 without it).
  void SetScorePerMerge(int32_t scorePerMerge) { _scorePerMerge = scorePerMerge; }
  void AddExp();
  bool IsCanLevelUp() const;
  // One level up; true when it happened.
  bool PlayerLevelUp();
  void InitTotalExp();
  float GetExpPercent() const;

  // One more counted merge (the new count); a merge-reward collection, one of them with a forced
  // advertisement.
  int32_t CountMerge();
  void CountMergeRewardCollection();
  void CountMergeRewardAd();
  // Whether the merge-reward collection at hand must show an advertisement (see
  // UserQuaroManager::IsPlayAd).
  bool IsPlayAd() const;

private:
  int32_t _scorePerMerge = 0;
  int32_t _totalExp = 0;
};
