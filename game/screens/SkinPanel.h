#pragma once
// SkinPanel: every car skin or every scene skin of the unlock table, one SkinCell each. A skin is
// locked below its player level, then for sale once (coins), then owned; an owned skin can be
// selected, which puts it on the board at once. Any click that changes something closes the panel,
// so it never shows stale cells.
#include <functional>
#include <vector>

#include "game/ui/BasePanel.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace runtime
class UnlockInfo;
class SkinPanel;

class SkinCell : public runtime::Component {
public:
  enum class State { Locked, ForSale, Owned, Selected };

  runtime::Ref<runtime::Button> BG;
  runtime::Ref<runtime::Image> Icon;
  runtime::Ref<runtime::GameObject> Selected, Lock;
  runtime::Ref<runtime::Text> Coin, Name;

  void Init(SkinPanel* skinPanel, bool isCar, const UnlockInfo& unlockInfo);
  void Click();

  State state() const;
  int32_t unlockId() const;
  void Reflect(runtime::Fields& f) override;

private:
  runtime::Ref<SkinPanel> _skinPanel;
  const UnlockInfo* _unlockInfo = nullptr;  // an entry of the unlock table, which never changes
  bool _isCar = true;
  bool _isUnlock = false;
  bool _isGet = false;
  bool _isSelected = false;
};

class SkinPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "SkinPanel";

  runtime::Ref<runtime::Button> CloseBtn;
  runtime::Ref<runtime::Text> Title;
  runtime::Ref<::SkinCell> SkinCell;  // the hidden cell template

  // Puts the selected skin on the board (the car skin on the hero cars, or the scene). Start-up
  // leaves it pointing at the board; tests watch it.
  static inline std::function<void(bool isCar)> ApplySkin;

  void PanelInit() override;
  void PanelRefresh() override;
  bool IsCar() const { return _isCar; }
  const std::vector<runtime::Ref<::SkinCell>>& Cells() const { return _cells; }
  void Reflect(runtime::Fields& f) override;

private:
  bool _isCar = true;
  std::vector<runtime::Ref<::SkinCell>> _cells;
};
