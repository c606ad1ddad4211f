#pragma once
// NewPeoplePopupQuaroPanel: the new player's cash gift. The server has already booked it, so the
// balance takes the server's total as the panel opens; collecting shows the gain.
#include <memory>

#include "game/ui/BasePanel.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Button;
class Text;
}  // namespace runtime
class NewPeopleRewardGetS2C;

class NewPeoplePopupQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "NewPeoplePopupQuaroPanel";

  runtime::Ref<runtime::Button> FreeGetBtn;
  runtime::Ref<runtime::Text> Count;

  void PanelInit() override;
  void PanelRefresh() override;
  void FreeGetCall();
  void Reflect(runtime::Fields& f) override;

private:
  std::shared_ptr<NewPeopleRewardGetS2C> _data;
};
