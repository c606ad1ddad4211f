/*
 * Offers coins in exchange for a video, in two panels of the same shape. Each shows an amount from
 * the configuration, starts the video from its button and pays in a static VideoEnded callback, so
 * the payment does not depend on the panel still existing. The daily panel also checks the
 * remaining count and the pause since the last video, whose time is static and so shared by
 * successive panels.
 */
#include "game/screens/CoinGiftPanels.h"

#include <string>

#include "game/base/TimeUtil.h"
#include "game/platform/SdkManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/records/ConfigQuaroS2CData.h"
#include "game/screens/RewardCommon.h"
#include "game/screens/RewardHud.h"
#include "game/ui/TextFormat.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"

namespace {
// The configuration the record holds, or the defaults before any answer came.
const ConfigQuaroS2CData& Config() {
  // Static because a reference is returned and must outlive the call. Callers read one field at
  // once instead of keeping the reference, as the record's configuration may be replaced.
  static const ConfigQuaroS2CData defaults;
  const UserData* record = reward::Record();
  return record && record->ConfigQuaroS2CData ? *record->ConfigQuaroS2CData : defaults;
}

// Coins go in the second argument; the first is the start point for cash, as GetItem::GetCall uses
// it.
void FlyCoinsFrom(runtime::Text* label) {
  if (label) UIUtil::FlyCoin(std::nullopt, label->transform().position());
}
}  // namespace

void LuckyBoxQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  UIUtil::AddListener(CloseBtn.Get(), reward::Call<BasePanel>(this, &BasePanel::PanelClose));
  UIUtil::AddListener(AbandonBtn.Get(), reward::Call(this, &LuckyBoxQuaroPanel::AbandonCall));
  UIUtil::AddListener(FreeGetBtn.Get(), reward::Call(this, &LuckyBoxQuaroPanel::FreeGetCall));
}

void LuckyBoxQuaroPanel::PanelRefresh() {
  const std::string coin = std::to_string(Config().LBCoin);
  if (auto* tip = Tip.Get()) tip->text = TextFormat::Text(55, {coin});
  if (auto* count = Count.Get()) count->text = "x" + coin;
}

// The callback holds a Ref instead of this, because the panel can be closed while the video plays.
void LuckyBoxQuaroPanel::FreeGetCall() {
  runtime::Ref<LuckyBoxQuaroPanel> self(this);
  SdkManager::Instance().onVideoPlay([self](bool) { VideoEnded(self); });
}

void LuckyBoxQuaroPanel::VideoEnded(runtime::Ref<LuckyBoxQuaroPanel> self) {
  // The watched video pays even if the panel has gone meanwhile.
  UserQuaroManager::Instance().AddCoin(Config().LBCoin, true, false);
  // The panel matters only for the animation here; the coins start from its label, so they are
  // launched before it closes.
  if (auto* panel = self.Get()) {
    FlyCoinsFrom(panel->Count.Get());
    panel->PanelClose();
  }
}

void LuckyBoxQuaroPanel::AbandonCall() { PanelClose(); }

void LuckyBoxQuaroPanel::Reflect(runtime::Fields& f) {
  f("CloseBtn", CloseBtn);
  f("FreeGetBtn", FreeGetBtn);
  f("AbandonBtn", AbandonBtn);
  f("Count", Count);
  f("Tip", Tip);
}

void DayCoinQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  UIUtil::AddListener(CloseBtn.Get(), reward::Call<BasePanel>(this, &BasePanel::PanelClose));
  UIUtil::AddListener(AbandonBtn.Get(), reward::Call(this, &DayCoinQuaroPanel::AbandonCall));
  UIUtil::AddListener(GetBtn.Get(), reward::Call(this, &DayCoinQuaroPanel::GetCall));
}

void DayCoinQuaroPanel::PanelRefresh() {
  const std::string coin = std::to_string(Config().EDCoin);
  if (auto* tip = Tip.Get()) tip->text = TextFormat::Text(112, {coin});
  if (auto* count = CoinCount.Get()) count->text = "x" + coin;
  const UserData* record = reward::Record();
  if (auto* remain = RemainTimes.Get()) remain->text = std::to_string(record ? record->GetCoinRemainTimes : 0);
}

void DayCoinQuaroPanel::GetCall() {
  const UserData* record = reward::Record();
  UIQuaroManager* ui = reward::Ui();
  // A used-up day is reported before the pause is looked at, so the player is not told to wait for
  // a gift that is not coming.
  if (!record || record->GetCoinRemainTimes <= 0) {
    if (ui) ui->ShowPopTip(114, {});
    return;
  }
  // With VInterval 60 and the last video ended at 1000, a tap at 1059 is refused and one at 1060
  // starts the video.
  if (TimeUtil::Instance().TimeSeconds() - _lastVTime < Config().VInterval) {
    if (ui) ui->ShowPopTip(113, {});
    return;
  }
  runtime::Ref<DayCoinQuaroPanel> self(this);
  SdkManager::Instance().onVideoPlay([self](bool) { VideoEnded(self); });
}

void DayCoinQuaroPanel::VideoEnded(runtime::Ref<DayCoinQuaroPanel> self) {
  const UserData* record = reward::Record();
  if (!record) return;
  // Read once, so that the pause and the daily gift are booked with the same moment.
  const int64_t now = TimeUtil::Instance().TimeSeconds();
  _lastVTime = now;
  UserQuaroManager::Instance().TakeDailyCoinGift(now);
  UserQuaroManager::Instance().AddCoin(Config().EDCoin, true, false);
  auto* panel = self.Get();
  if (panel) FlyCoinsFrom(panel->CoinCount.Get());
  // Comes after the gift is booked, so the HUD refreshes from the new state; it happens even if
  // the panel has gone.
  if (IRewardHud* hud = RewardHud::Get()) hud->RefreshCoinGetRedPoint();
  if (panel) panel->PanelClose();
}

void DayCoinQuaroPanel::AbandonCall() { PanelClose(); }

void DayCoinQuaroPanel::Reflect(runtime::Fields& f) {
  f("CloseBtn", CloseBtn);
  f("GetBtn", GetBtn);
  f("AbandonBtn", AbandonBtn);
  f("Tip", Tip);
  f("CoinCount", CoinCount);
  f("RemainTimes", RemainTimes);
}
