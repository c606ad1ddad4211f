/*
 * Gives the record parts their way to the owner's record, HUD and saving; nothing is cached, so a
 * part sees a replaced record at its next call.
 */
#include "game/profile/RecordPart.h"

#include <string>

#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Log.h"

UserData* RecordPart::Record() const { return _owner._record.get(); }

UserData* RecordPart::RecordFor(const char* operation) const {
  if (UserData* record = Record()) return record;
  runtime::Log::Error(std::string("UserQuaroManager.") + operation + ": the player record is not loaded yet");
  return nullptr;
}

IMainHud* RecordPart::Hud() const { return _owner.Hud(); }

void RecordPart::SaveIfRealTime() const { _owner.RealTimeSaveData(); }
