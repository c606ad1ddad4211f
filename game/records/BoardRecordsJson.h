#pragma once
// The JSON layout of the board snapshot inside the player record. Kept apart from the record
// headers because it pulls in the JSON library: include it only where the record is read or
// written.
#include "game/records/CustomVector3.h"
#include "game/records/EnemyKeyInfo.h"
#include "game/records/RecordFields.h"
#include "game/records/TransformCopy.h"

namespace GameLogic {

QUARO_RECORD_FIELDS(CustomVector3, X, Y, Z)
// Only the storable copy: the live placement fields are rebuilt from it after loading.
QUARO_RECORD_FIELDS(TransformCopy, CustomVector3s)
QUARO_RECORD_FIELDS(EnemyKeyInfo, Trans, CarNumber, IsRedCar, IsCoinCar)

}  // namespace GameLogic
