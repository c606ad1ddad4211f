#pragma once
// RecordPart: what every owner of a part of the player record shares. The record itself belongs
// to UserQuaroManager; each part reaches it through its owner, reads it freely, and writes only
// its own fields. Before the record is loaded a part changes nothing and logs why.
class IMainHud;
class UserData;
class UserQuaroManager;

class RecordPart {
public:
  RecordPart(const RecordPart&) = delete;
  RecordPart& operator=(const RecordPart&) = delete;

protected:
  explicit RecordPart(UserQuaroManager& owner) : _owner(owner) {}
  ~RecordPart() = default;

  // The record, or none before it is loaded.
  UserData* Record() const;
  // The record for `operation`; none (logged as "UserQuaroManager.<operation>: ...") before it is
  // loaded.
  UserData* RecordFor(const char* operation) const;
  // The main HUD, or none while it is not open.
  IMainHud* Hud() const;
  // iOS builds save after every balance change.
  void SaveIfRealTime() const;

  UserQuaroManager& _owner;
};
