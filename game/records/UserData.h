#pragma once
// UserData: everything the game remembers about the player, stored as one JSON object whose keys
// are these fields, in this order. A new record holds the values written here. Plain data: the
// rules that change it live in UserQuaroManager.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/records/Cash.h"
#include "game/records/ConfigQuaroS2CData.h"
#include "game/records/EnemyKeyInfo.h"
#include "game/records/UserQuaroInfo.h"

class UserData {
public:
  std::optional<std::string> UUId;       // the player's server id
  std::optional<std::string> SignCount;  // native group code from the first start
  std::optional<::ConfigQuaroS2CData> ConfigQuaroS2CData;  // last server configuration
  int32_t Coin = 0;
  Cash Gold;  // cash balance, mirrored from the server
  int32_t GameLevel = 1;
  int32_t Level = 1;
  int32_t Score = 150;  // lucky-draw score
  int32_t BestScore = 0;
  int32_t Exp = 0;
  int32_t GuideIndex = 0;  // 0: the first-play guide has not been done
  bool IsOnBGM = true;
  bool IsOnAudio = true;
  bool IsVibrate = true;
  int32_t CarId = 1;    // selected car skin
  int32_t SceneId = 1;  // selected scene skin
  int32_t BombCarCount = 0;
  int32_t DoubleCarCount = 0;
  int32_t Car2048Count = 0;
  int32_t GetCoinRemainTimes = 0;
  int64_t GetCoinLastTime = 0;  // local wall-clock seconds of the last daily coin gift
  int32_t LuckyDrawCount = 0;
  int32_t CarMaxNumber = 0;  // highest car number made in the current run
  std::vector<int32_t> GetCarIds{1};
  std::vector<int32_t> GetSceneIds{1};
  std::vector<GameLogic::EnemyKeyInfo> EnemyKeyInfos;  // board snapshot
  int32_t MergeCount = 0;
  int32_t MergeRewardForcePopVTimes = 0;
  int32_t GetMergeRewardTimes = 0;
  std::optional<::UserQuaroInfo> UserQuaroInfo;  // withdrawal account details
  bool InfoRedPoint = true;

  // The run starts again from 128 with the given power-up stock; nothing else changes.
  void ClearData(int32_t bombCarCount, int32_t doubleCarCount);
  // Before saving: every snapshot entry's placement in storable form.
  void SerializeObject();
  // After loading: every snapshot entry gets its placement back from its stored vectors.
  void DeserializeObject();
};
