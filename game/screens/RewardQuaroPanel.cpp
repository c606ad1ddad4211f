#include "game/screens/RewardQuaroPanel.h"

#include <cmath>
#include <string>

#include "game/base/TimeUtil.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/RewardCommon.h"
#include "game/screens/RewardHud.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace {
void ShowRow(runtime::Image* image, bool show) {
  if (!image || !image->transform().parent()) return;
  UIUtil::SetGameObjectActive(&image->transform().parent()->gameObject(), show);
}
}  // namespace

void RewardQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  _data = ObjAs<std::vector<GetInfo>>({});
}

void RewardQuaroPanel::PanelRefresh() {
  ShowRow(GoldImage.Get(), false);
  ShowRow(CoinImage.Get(), false);
  UserQuaroManager& users = UserQuaroManager::Instance();
  runtime::Ref<RewardQuaroPanel> self(this);
  for (const GetInfo& info : _data) {
    if (info.ItemType == ItemType::Gold) {
      // The server's new total is booked at once; the HUD shows the gain when the icons land.
      users.SetGold(reward::FloatText(info.Count), false);
      ShowRow(GoldImage.Get(), true);
      if (auto* text = GoldText.Get()) text->text = "+" + UIUtil::GoldFormat(reward::FloatText(info.AddCount));
      const int64_t add = std::llround(static_cast<double>(info.AddCount) * 100.0);
      TimeUtil::Instance().DelayCallback(kFlyAt, [self, add] {
        RewardQuaroPanel* panel = self.Get();
        if (panel && panel->GoldImage) UIUtil::FlyCoin(panel->GoldImage->transform().position());
        if (IRewardHud* hud = RewardHud::Get()) hud->RefreshGold(true, add);
      });
    } else if (info.ItemType == ItemType::Coin) {
      const auto coin = static_cast<int32_t>(std::trunc(info.AddCount));
      users.AddCoin(coin, false, true);
      ShowRow(CoinImage.Get(), true);
      if (auto* text = CoinText.Get()) text->text = "+" + reward::FloatText(info.AddCount);
      TimeUtil::Instance().DelayCallback(kFlyAt, [self, coin] {
        RewardQuaroPanel* panel = self.Get();
        if (panel && panel->CoinImage) UIUtil::FlyCoin(std::nullopt, panel->CoinImage->transform().position());
        if (IRewardHud* hud = RewardHud::Get()) hud->RefreshCoin(true, coin);
      });
    }
  }
  TimeUtil::Instance().DelayCallback(kCloseAt, [self] {
    if (RewardQuaroPanel* panel = self.Get()) panel->PanelClose();
  });
}

void RewardQuaroPanel::Reflect(runtime::Fields& f) {
  f("GoldImage", GoldImage);
  f("CoinImage", CoinImage);
  f("GoldText", GoldText);
  f("CoinText", CoinText);
}
