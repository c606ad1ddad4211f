#pragma once
// The JSON layout of the server configuration (answer body, stored copy, copy for the native SDK).
// Include it only where the configuration is read or written: it pulls in the JSON library.
#include "game/records/ConfigQuaroS2CData.h"
#include "game/records/RecordFields.h"

QUARO_RECORD_FIELDS(ConfigQuaroS2CData, CoinInitCount, LDCfg, LBCoin, LBShowInterval, Merge1, Merge2,
                    InterAD, B1, B2, BID, KS, EDTimes, EDCoin, VInterval, AdData)
