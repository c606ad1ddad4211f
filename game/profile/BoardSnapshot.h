#pragma once
// BoardSnapshot: the board the record keeps between runs (every car's number and placement), the
// board level and the largest number of the current run. The board writes the cars through the
// writer it is handed; nothing else does.
#include <cstdint>
#include <vector>

#include "game/profile/RecordPart.h"
#include "game/records/EnemyKeyInfo.h"

class BoardSnapshot final : public RecordPart {
public:
  explicit BoardSnapshot(UserQuaroManager& owner) : RecordPart(owner) {}

  // The stored cars to write, or none before the record is loaded. The list is the record's
  // own: it lives until the record is replaced, so ask again rather than keep it.
  std::vector<GameLogic::EnemyKeyInfo>* Cars();
  const std::vector<GameLogic::EnemyKeyInfo>* Cars() const;

  // The largest number made in the current run rises to `carNumber` (true when it did).
  bool RaiseCarMaxNumber(int32_t carNumber);
  void AddGameLevel();
  // The run starts again from 128 with the given power-up stock; nothing else changes.
  void ResetRun(int32_t bombCarCount, int32_t doubleCarCount);
};
