/*
 * Turns merges into score, experience and counts in the record, and derives lucky-draw progress
 * and level-ups from them. Score is never spent on a draw: the draw count moves the starting point
 * of the progress instead. The experience the current level needs is cached in _totalExp, so
 * InitTotalExp must run after the record is loaded and after each change of Level.
 */
#include "game/profile/Progression.h"

#include <limits>
#include <string>

#include "game/profile/IMainHud.h"
#include "game/records/CarNumberLadder.h"
#include "game/records/UserData.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/core/Log.h"

namespace {
// Sums are made in 64 bits and tested here before narrowing; a score or experience that would not
// fit leaves the old value in place.
bool FitsInt32(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}
}  // namespace

void Progression::AddScore(int32_t carNumber) {
  UserData* record = RecordFor("AddScore");
  if (!record) return;
  const int32_t rank = GameLogic::CarNumberRank(carNumber);
  if (rank < 0) {
    runtime::Log::Error("UserQuaroManager.AddScore: " + std::to_string(carNumber) + " is not a car number; no score");
    return;
  }
  // Rank 3, for example, adds 2 x 3 + 2 = 8. The rank was checked above, since a negative one
  // could lower the score.
  const int64_t next = static_cast<int64_t>(record->Score) + 2 * rank + 2;
  if (!FitsInt32(next)) return;
  record->Score = static_cast<int32_t>(next);
  if (record->Score >= record->BestScore) record->BestScore = record->Score;
}

void Progression::ResetScore() {
  UserData* record = RecordFor("ResetScore");
  if (!record) return;
  // Goes back to the start of the current draw step, not to zero: after 3 draws the score becomes
  // 1200, so progress reads 0. Zero would make it read -3.
  const int64_t score = static_cast<int64_t>(record->LuckyDrawCount) * kLuckyDrawStep;
  if (FitsInt32(score)) record->Score = static_cast<int32_t>(score);
}

float Progression::LuckyDrawScoreJinDu() const {
  const UserData* record = Record();
  if (!record) return 0.0f;
  // With a score of 1000 and 2 draws counted, 1000 - 800 = 200, which gives 0.5. The result is not
  // clamped, so it passes 1 when more than one draw is waiting.
  const int64_t progress =
      static_cast<int64_t>(record->Score) - static_cast<int64_t>(record->LuckyDrawCount) * kLuckyDrawStep;
  return static_cast<float>(progress) / static_cast<float>(kLuckyDrawStep);
}

bool Progression::IsCanLuckyDraw() const { return LuckyDrawScoreJinDu() >= 1.0f; }

void Progression::CountLuckyDraw() {
  if (UserData* record = RecordFor("CountLuckyDraw")) record->LuckyDrawCount += 1;
}

void Progression::InitTotalExp() {
  const auto& tables = TableQuaroManager::Instance();
  const UserData* record = Record();
  if (!tables.LevelExpTable || !record) {
    runtime::Log::Error("UserQuaroManager.InitTotalExp: the experience table or the record is not loaded");
    _totalExp = 0;
    return;
  }
  _totalExp = tables.LevelExpTable->GetTotalExpByPlayerLevel(record->Level);
}

void Progression::AddExp() {
  UserData* record = RecordFor("AddExp");
  if (!record) return;
  const int64_t next = static_cast<int64_t>(record->Exp) + _scorePerMerge;
  if (FitsInt32(next)) record->Exp = static_cast<int32_t>(next);
}

bool Progression::IsCanLevelUp() const {
  const UserData* record = Record();
  return record && record->Exp >= _totalExp;
}

bool Progression::PlayerLevelUp() {
  UserData* record = RecordFor("PlayerLevelUp");
  if (!record) return false;
  record->Level += 1;
  // Pays with the old level's need, so it must come before InitTotalExp loads the next one: 130
  // experience with a need of 100 leaves 30. The method does not test the need itself; callers ask
  // IsCanLevelUp first.
  record->Exp -= _totalExp;
  if (record->Exp < 0) runtime::Log::Error("UserData.Exp < 0: exp = " + std::to_string(record->Exp));
  InitTotalExp();
  if (IMainHud* hud = Hud()) hud->RefreshSkinRedPoint();
  return true;
}

float Progression::GetExpPercent() const {
  const UserData* record = Record();
  if (!record) return 0.0f;
  // A level that needs no experience is full.
  if (_totalExp <= 0) return 1.0f;
  return static_cast<float>(record->Exp) / static_cast<float>(_totalExp);
}

int32_t Progression::CountMerge() {
  UserData* record = RecordFor("CountMerge");
  if (!record) return 0;
  // The count stops at the largest int32 instead of overflowing.
  if (record->MergeCount < std::numeric_limits<int32_t>::max()) record->MergeCount += 1;
  return record->MergeCount;
}

void Progression::CountMergeRewardCollection() {
  if (UserData* record = RecordFor("CountMergeRewardCollection")) record->GetMergeRewardTimes += 1;
}

void Progression::CountMergeRewardAd() {
  if (UserData* record = RecordFor("CountMergeRewardAd")) record->MergeRewardForcePopVTimes += 1;
}

bool Progression::IsPlayAd() const {
  const UserData* record = Record();
  if (!record || !record->ConfigQuaroS2CData) return false;
  return record->ConfigQuaroS2CData->IsPlayAd(record->GetMergeRewardTimes);
}
