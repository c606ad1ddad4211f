#pragma once
// PlayerSettings: sound, vibration, the first-play guide and the account screen's red point.
#include "game/profile/RecordPart.h"

class PlayerSettings final : public RecordPart {
public:
  explicit PlayerSettings(UserQuaroManager& owner) : RecordPart(owner) {}

  bool IsGuiding() const;
  // Sound (effects and music together) and vibration.
  void SetSoundOn(bool on);
  void SetVibrateOn(bool on);
  // The first-play guide is done; the account screen has been seen (its red point goes).
  void FinishGuide();
  void ClearInfoRedPoint();
};
