#pragma once
// The JSON layout of the player record. Include it only where the record is read or written: it
// pulls in the JSON library.
#include "game/records/BoardRecordsJson.h"
#include "game/records/ConfigQuaroS2CDataJson.h"
#include "game/records/UserData.h"
#include "runtime/services/Json.h"

QUARO_JSON_FIELDS(UserQuaroInfo, UserName, PhoneNumber, UserEmail, ExtInfo, ChannelType)

QUARO_JSON_FIELDS(UserData, UUId, SignCount, ConfigQuaroS2CData, Coin, Gold, GameLevel, Level, Score, BestScore,
                  Exp, GuideIndex, IsOnBGM, IsOnAudio, IsVibrate, CarId, SceneId, BombCarCount, DoubleCarCount,
                  Car2048Count, GetCoinRemainTimes, GetCoinLastTime, LuckyDrawCount, CarMaxNumber, GetCarIds,
                  GetSceneIds, EnemyKeyInfos, MergeCount, MergeRewardForcePopVTimes, GetMergeRewardTimes,
                  UserQuaroInfo, InfoRedPoint)
