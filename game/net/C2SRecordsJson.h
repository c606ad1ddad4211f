#pragma once
// The JSON layout of the request bodies, with the game's field names as keys; WireBody.h turns
// them into the keys the server reads. Include it only where bodies are written: it pulls in the
// JSON library.
#include "game/net/C2SRecords.h"
#include "runtime/services/Json.h"

QUARO_JSON_FIELDS(QuaroC2SBase, prd_code, app_uuid)
QUARO_JSON_FIELDS(ClearQuaroQuaroC2S, prd_code, app_uuid, country)
QUARO_JSON_FIELDS(ConfigQuaroQuaroC2S, prd_code, app_uuid, country)
QUARO_JSON_FIELDS(GoldGetQuaroQuaroC2S, prd_code, app_uuid, req_val, getChannel, userName, userEmail,
                  cellPhoneNumber, extInfo)
QUARO_JSON_FIELDS(LuckyDrawQuaroQuaroC2SData, prd_code, app_uuid, rdmCount)
QUARO_JSON_FIELDS(MergeRewardGetQuaroQuaroC2SData, prd_code, app_uuid, act_type)
