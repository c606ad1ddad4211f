/*
 * Switches a toggle on and off and keeps its group consistent. Enabled toggles register with their
 * group; Toggle::Set asks it to turn the others off before reporting its own change. The group
 * writes the other toggles' state directly instead of going back through Set.
 */
#include "runtime/ui/Toggle.h"

#include <algorithm>

#include "runtime/core/Fields.h"
#include "runtime/ui/Graphic.h"

namespace runtime {

ToggleGroup* Toggle::group() const { return _group.Get(); }

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = _group.Get()) old->Unregister(this);
  _group = g;
  // An inactive toggle is left out of the list here; OnEnable registers it later.
  if (g && isActiveAndEnabled()) {
    g->Register(this);
    if (_isOn) g->NotifyToggleOn(*this);
  }
}

void Toggle::Set(bool on, bool notify) {
  if (_isOn == on) return;
  _isOn = on;
  ToggleGroup* g = _group.Get();
  if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
    // The state is already off when the group is asked, so switching off the last one finds none
    // on and is undone. Listeners are still called below, with true.
    if (_isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      _isOn = true;
      g->NotifyToggleOn(*this, notify);
    }
  }
  ShowGraphic();
  if (notify) onValueChanged.Invoke(_isOn);
}

void Toggle::ShowGraphic() {
  if (Graphic* gr = graphic.Get()) {
    glm::vec4 t = gr->tint();
    t.a = _isOn ? 1.0f : 0.0f;
    gr->SetTint(t);
  }
}

void Toggle::OnPointerClick(PointerEventData&) {
  // This check guards clicks only; SetIsOn from code also works on a control that is not
  // interactable.
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!_isOn);
}

void Toggle::Reflect(Fields& f) {
  Selectable::Reflect(f);
  bool on = _isOn;
  f("isOn", on);
  f("graphic", graphic);
  Ref<ToggleGroup> g = _group;
  f("group", g);
  f("onValueChanged", onValueChanged.persistent);
  if (f.IsReading()) {
    // Stored without Set, so reading content calls no listeners; Awake and OnEnable bring the
    // graphic in line.
    _isOn = on;
    _group = g;
  }
}

void Toggle::Awake() {
  Selectable::Awake();
  ShowGraphic();
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = _group.Get()) g->Register(this);
  ShowGraphic();
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = _group.Get()) g->Unregister(this);
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = _group.Get()) g->Unregister(this);
}

void ToggleGroup::Reflect(Fields& f) { f("allowSwitchOff", allowSwitchOff); }

void ToggleGroup::Register(Toggle* t) {
  for (auto& r : _toggles)
    if (r.Get() == t) return;
  _toggles.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  // References whose toggle is gone are dropped in the same pass.
  _toggles.erase(std::remove_if(_toggles.begin(), _toggles.end(),
                                [t](const Ref<Toggle>& r) { return !r || r.Get() == t; }),
                 _toggles.end());
}

bool ToggleGroup::AnyTogglesOn() const {
  for (auto& r : _toggles)
    if (Toggle* t = r.Get(); t && t->isOn()) return true;
  return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : _toggles)
    if (Toggle* t = r.Get(); t && t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
  // A copy, because listeners called in the loop may enable, disable or regroup toggles and so
  // change the list.
  auto copy = _toggles;
  for (auto& r : copy) {
    Toggle* t = r.Get();
    if (!t || t == &on || !t->isOn()) continue;
    t->_isOn = false;
    t->ShowGraphic();
    if (notify) t->onValueChanged.Invoke(false);
  }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  bool old = allowSwitchOff;
  // Without this, Toggle::Set would turn the last toggle back on.
  allowSwitchOff = true;
  auto copy = _toggles;
  for (auto& r : copy)
    if (Toggle* t = r.Get()) t->Set(false, notify);
  allowSwitchOff = old;
}

// The first toggle is the earliest still registered, not necessarily the first in the hierarchy.
// Corrections made here update the graphics but call no listeners.
void ToggleGroup::EnsureValidState() {
  auto on = ActiveToggles();
  if (!allowSwitchOff && on.empty() && !_toggles.empty()) {
    if (Toggle* first = _toggles.front().Get()) {
      first->_isOn = true;
      first->ShowGraphic();
      on.push_back(first);
    }
  }
  // More than one on (authored so): keep the first.
  for (size_t i = 1; i < on.size(); ++i) {
    on[i]->_isOn = false;
    on[i]->ShowGraphic();
  }
}

void ToggleGroup::Start() { EnsureValidState(); }

}  // namespace runtime
