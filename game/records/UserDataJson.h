#pragma once
// The player record's fields, listed once (RecordFields.h): the generic JSON writer, the reader and
// the fast text writer of a save (UserDataText) all walk these lists. Include it only where the
// record is read or written: it pulls in the JSON library.
#include "game/records/BoardRecordsJson.h"
#include "game/records/ConfigQuaroS2CDataJson.h"
#include "game/records/RecordFields.h"
#include "game/records/UserData.h"

QUARO_RECORD_FIELDS(UserQuaroInfo, UserName, PhoneNumber, UserEmail, ExtInfo, ChannelType)

QUARO_RECORD_FIELDS(UserData, UUId, SignCount, ConfigQuaroS2CData, Coin, Gold, GameLevel, Level, Score,
                    BestScore, Exp, GuideIndex, IsOnBGM, IsOnAudio, IsVibrate, CarId, SceneId, BombCarCount,
                    DoubleCarCount, Car2048Count, GetCoinRemainTimes, GetCoinLastTime, LuckyDrawCount,
                    CarMaxNumber, GetCarIds, GetSceneIds, EnemyKeyInfos, MergeCount, MergeRewardForcePopVTimes,
                    GetMergeRewardTimes, UserQuaroInfo, InfoRedPoint)
