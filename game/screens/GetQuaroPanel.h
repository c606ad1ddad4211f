#pragma once
// GetQuaroPanel: the prize list of the lucky draw. One GetItem per prize in a row; the collect
// button books every prize once, flies its icon to the HUD and closes the panel. Closing it any
// other way books nothing.
#include <vector>

#include "game/screens/GetInfo.h"
#include "game/ui/BasePanel.h"
#include "runtime/core/Ref.h"
#include "runtime/tween/Tween.h"

namespace runtime {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace runtime

class GetItem : public runtime::Component {
public:
  // One turn of the halo, in seconds.
  static constexpr float kGlowTurn = 2.0f;

  runtime::Ref<runtime::GameObject> Glow;
  runtime::Ref<runtime::Image> Icon;
  runtime::Ref<runtime::Text> Count;

  void Init(ItemType itemType, float addCount, float count);
  // Books the prize and flies its icon to where the HUD counts it.
  void GetCall();
  // Stops the halo.
  void KillGlow();

  ItemType itemType() const { return _itemType; }
  void Reflect(runtime::Fields& f) override;

private:
  ItemType _itemType = ItemType::Gold;
  float _addCount = 0;
  float _count = 0;
  runtime::Tween _tweener;
};

class GetQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "GetQuaroPanel";

  runtime::Ref<runtime::Button> GetBtn;
  runtime::Ref<::GetItem> GetItem;  // the hidden item template

  void PanelInit() override;
  void PanelRefresh() override;
  void PanelHide() override;
  void GetCall();

  const std::vector<runtime::Ref<::GetItem>>& Items() const { return _getItems; }
  void Reflect(runtime::Fields& f) override;

private:
  std::vector<GetInfo> _data;
  std::vector<runtime::Ref<::GetItem>> _getItems;
  bool _collected = false;  // the prizes are booked; the panel is closing
};
