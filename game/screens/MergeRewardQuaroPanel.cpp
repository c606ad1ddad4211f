/*
 * Shows the merge cash and collects it through a single server claim. Both buttons end in Claim,
 * either directly or from a video's callback, and _isGet lets the first call send the request
 * while later ones only leave. The answer opens the reward display, closes this panel and releases
 * the deferred actions; _closing keeps those paths from closing it twice.
 */
#include "game/screens/MergeRewardQuaroPanel.h"

#include <vector>

#include "game/net/ServerOperations.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/S2CRecords.h"
#include "game/platform/SdkManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/GetInfo.h"
#include "game/screens/RewardCommon.h"
#include "game/screens/RewardQuaroPanel.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"

void MergeRewardQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  // The offer comes in as the panel's opening argument. Without one _data stays null, and
  // PanelRefresh leaves the amount blank.
  _data = ObjAs<std::shared_ptr<MergeRewardQuaroS2C>>(nullptr);
  UIUtil::AddListener(DoubleGetBtn.Get(), reward::Call(this, &MergeRewardQuaroPanel::DoubleGetCall));
  UIUtil::AddListener(GetBtn.Get(), reward::Call(this, &MergeRewardQuaroPanel::GetCall));
}

void MergeRewardQuaroPanel::PanelRefresh() {
  if (auto* label = GoldCount.Get())
    label->text = _data && _data->resData ? UIUtil::GoldFormat(_data->resData->amount) : "";
}

void MergeRewardQuaroPanel::DoubleGetCall() {
  runtime::Ref<MergeRewardQuaroPanel> self(this);
  // The video's outcome is not looked at: its end is what earns the claim.
  SdkManager::Instance().onVideoPlay([self](bool) {
    if (auto* panel = self.Get()) panel->Claim(MergeClaimKind::AfterVideo);
  });
}

void MergeRewardQuaroPanel::GetCall() {
  UserQuaroManager& users = UserQuaroManager::Instance();
  const UserData* record = reward::Record();
  if (!record) return;
  // Counted before IsPlayAd is asked, so a rule that looks at this count already includes the
  // current press.
  users.CountMergeRewardCollection();
  if (!users.IsPlayAd()) {
    Claim(MergeClaimKind::Plain);
    return;
  }
  users.CountMergeRewardAd();
  // With InterAD at 2, a counter of 2 still plays an interstitial and 3 plays a rewarded video.
  // Without a configuration the limit is 0, so a counter of 1 is already enough for the rewarded
  // one.
  const int32_t interAd = record->ConfigQuaroS2CData ? record->ConfigQuaroS2CData->InterAD : 0;
  runtime::Ref<MergeRewardQuaroPanel> self(this);
  auto claim = [self](bool) {
    if (auto* panel = self.Get()) panel->Claim(MergeClaimKind::AfterVideo);
  };
  if (record->MergeRewardForcePopVTimes > interAd) SdkManager::Instance().onVideoPlay(claim);
  else SdkManager::Instance().onVideoPlayInter(claim);
}

void MergeRewardQuaroPanel::Claim(MergeClaimKind kind) {
  UIQuaroManager* ui = reward::Ui();
  if (_isGet) {
    // The claim is on its way (or got no answer): leave, but let a waiting level-up screen open.
    CloseOnce();
    if (ui) ui->CallListAction(1);
    return;
  }
  // Set before the request goes out, so a second press during the wait cannot send another claim.
  // Nothing sets it back, not even a failed answer.
  _isGet = true;
  runtime::Ref<MergeRewardQuaroPanel> self(this);
  RequestQuaroManager::Instance().MergeRewardGet(kind, [self](std::shared_ptr<MergeRewardGetQuaroS2C> answer) {
    if (!answer) reward::NoAnswer();
    // Without reward data the panel stays open, and the next press takes the leaving branch above.
    if (!answer || !answer->resData) return;
    UIQuaroManager* ui = reward::Ui();
    if (!ui) return;
    // The server has booked the reward: show it even when this panel was closed meanwhile.
    GetInfo gain{ItemType::Gold, reward::ParseMoney(answer->resData->amount),
                 reward::ParseMoney(answer->resData->balance)};
    RewardQuaroPanel::Show({gain});
    if (auto* panel = self.Get()) panel->CloseOnce();
    ui->CallListAction(1);
  });
}

// The flag is set before PanelClose, so a call arriving while the panel is closing returns at
// once.
void MergeRewardQuaroPanel::CloseOnce() {
  if (_closing) return;
  _closing = true;
  PanelClose();
}

void MergeRewardQuaroPanel::Reflect(runtime::Fields& f) {
  f("DoubleGetBtn", DoubleGetBtn);
  f("GetBtn", GetBtn);
  f("GoldCount", GoldCount);
}
