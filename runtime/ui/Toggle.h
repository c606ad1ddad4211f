#pragma once
// Toggle: an on/off switch; a click flips it. In a ToggleGroup at most one is on (exactly one
// when the group does not allow switching off): switching one on turns the others off first, so
// the one switched on reports last. `graphic` (the check mark) shows while it is on.
#include <vector>

#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiEvent.h"

namespace runtime {

class Graphic;
class ToggleGroup;

class Toggle final : public Selectable, public IPointerClickHandler {
public:
  UiEvent<bool> onValueChanged;
  Ref<Graphic> graphic;

  bool isOn() const { return _isOn; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const;
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& e) override;
  void Reflect(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool _isOn = false;
  Ref<ToggleGroup> _group;
};

class ToggleGroup final : public Component {
public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);
  // Turns every other toggle of the group off (called when `t` is switched on).
  void NotifyToggleOn(Toggle& t, bool notify = true);
  // With switching off not allowed: one toggle on (the first when none is).
  void EnsureValidState();

  void Reflect(Fields& f) override;
  void Start() override;

private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  std::vector<Ref<Toggle>> _toggles;
};

}  // namespace runtime
