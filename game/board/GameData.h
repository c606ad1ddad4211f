#pragma once
// GameData: what the board needs during one launch (combo timing, the coin-car interval, the
// start line's limits, the camera's resting distance, the level-change flag) and the board
// snapshot: one EnemyKeyInfo per car, the same list object as the player record's EnemyKeyInfos,
// so the board survives a restart.
#include <cstdint>
#include <vector>

#include "game/records/EnemyKeyInfo.h"

namespace runtime {
class GameObject;
class Transform;
}

namespace GameLogic {

class EnemyCar;

class GameData {
public:
  float OriginalCameraZ = 0;
  bool IsLevelAnimPlaying = false;
  float LeftMostPosX = 0;
  float RightMostPosX = 0;
  float LastMergeTime = -1;
  int32_t ComboCount = 0;
  std::vector<int32_t> ToRandomCoinTimeRange;
  std::vector<int32_t> ToRandomCoinRange;
  int32_t RandomCoinTime = 0;

  // After the board's spawn points exist.
  void Init();
  void SetLeftOrRightMostPositionX();

  // The snapshot sorted by height (cars resting on others are placed after them); none until it
  // is first linked. It is the list of the player record in place now: hold it within one call,
  // never across a frame (the record may be replaced, and the snapshot follows the new one).
  std::vector<EnemyKeyInfo>* EnemyKeyInfoList();
  // Links the snapshot to the record and lays out a fresh board when the record has none.
  void InitEnemyKeyInfoList();
  void ClearEnemyInfoList();
  // Rewrites the snapshot from the cars on the street: every car, or (a level being passed) the
  // board without its two highest ranks and, from game level 4, without its cars of number 4.
  void SaveEnemyContainer(bool saveAll);
  int32_t GetSingleCarRank(int32_t carNumber, bool isMaxCar) const;
  std::vector<int32_t> GetCarRankList() const;
  EnemyKeyInfo GenerateEnemyKeyInfo(const EnemyCar* enemyCar, const runtime::Transform& trans,
                                    int32_t carNumber) const;

  // A stored board is outside input: entries with a number off the ladder, a missing or broken
  // placement, or non-finite values are logged and dropped; at most kMaxStoredCars are kept.
  // Returns how many were dropped.
  static int32_t FilterStoredBoard(std::vector<EnemyKeyInfo>& list);
  static constexpr std::size_t kMaxStoredCars = 60;

private:
  // The current record's list, or this object's own when there is no record (tests, tools).
  std::vector<EnemyKeyInfo>& Snapshot();

  bool _linked = false;  // the snapshot has been linked to the record
  std::vector<EnemyKeyInfo> _ownList;
};

}  // namespace GameLogic
