/*
 * Keeps the player's switches and guide progress in the record; setters called before it is loaded
 * log and change nothing.
 */
#include "game/profile/PlayerSettings.h"

#include "game/records/UserData.h"

bool PlayerSettings::IsGuiding() const {
  const UserData* record = Record();
  // GuideIndex 0 still counts as guiding, and one FinishGuide raises it to 1 and ends that.
  // Without a record the answer is false.
  return record && record->GuideIndex <= 0;
}

void PlayerSettings::SetSoundOn(bool on) {
  UserData* record = RecordFor("SetSoundOn");
  if (!record) return;
  record->IsOnAudio = on;
  record->IsOnBGM = on;
}

void PlayerSettings::SetVibrateOn(bool on) {
  if (UserData* record = RecordFor("SetVibrateOn")) record->IsVibrate = on;
}

void PlayerSettings::FinishGuide() {
  if (UserData* record = RecordFor("FinishGuide")) record->GuideIndex += 1;
}

void PlayerSettings::ClearInfoRedPoint() {
  if (UserData* record = RecordFor("ClearInfoRedPoint")) record->InfoRedPoint = false;
}
