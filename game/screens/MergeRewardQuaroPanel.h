#pragma once
// MergeRewardQuaroPanel: the cash offered every so many merges. "Double" always plays a rewarded
// video first; the plain collect is free or bound to an advertisement as the server's rule says
// (interstitials for the first InterAD of those, rewarded videos after). The server books the
// claim; the gain is shown by RewardQuaroPanel, and whatever the board left in the deferred-action
// queue (a level-up screen) runs one second later.
#include <memory>

#include "game/net/ServerOperations.h"
#include "game/ui/BasePanel.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Button;
class Text;
}  // namespace runtime
class MergeRewardQuaroS2C;

class MergeRewardQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "MergeRewardQuaroPanel";

  runtime::Ref<runtime::Button> DoubleGetBtn, GetBtn;
  runtime::Ref<runtime::Text> GoldCount;

  void PanelInit() override;
  void PanelRefresh() override;
  void DoubleGetCall();
  void GetCall();
  // Sends the claim once; a second claim only closes the panel and runs the deferred actions.
  void Claim(MergeClaimKind kind);

  bool IsGet() const { return _isGet; }
  void Reflect(runtime::Fields& f) override;

private:
  // Closes once, although a late answer and a second press may both ask.
  void CloseOnce();

  std::shared_ptr<MergeRewardQuaroS2C> _data;
  bool _isGet = false;
  bool _closing = false;
};
