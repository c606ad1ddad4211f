#pragma once
// The JSON layout of the board snapshot inside the player record. Kept apart from the record
// headers because it pulls in the JSON library: include it only where the record is read or
// written.
#include "game/records/CustomVector3.h"
#include "game/records/EnemyKeyInfo.h"
#include "game/records/TransformCopy.h"
#include "runtime/services/Json.h"

namespace GameLogic {

QUARO_JSON_FIELDS(CustomVector3, X, Y, Z)
// Only the storable copy: the live placement fields are rebuilt from it after loading.
QUARO_JSON_FIELDS(TransformCopy, CustomVector3s)
QUARO_JSON_FIELDS(EnemyKeyInfo, Trans, CarNumber, IsRedCar, IsCoinCar)

}  // namespace GameLogic
