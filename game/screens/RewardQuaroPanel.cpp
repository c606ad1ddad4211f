/*
 * Credits won cash and coins to the player's profile, then shows the gains and sends their icons
 * to the HUD. Show either opens a panel with a plain list, which PanelRefresh books, or books the
 * list itself and queues it on the open panel. PanelHide hands that queue on, and the next panel
 * gets its list as Booked so that it is not credited twice. Delayed callbacks hold a Ref and check
 * it, since the panel may be gone before they run.
 */
#include "game/screens/RewardQuaroPanel.h"

#include <any>
#include <cmath>
#include <memory>
#include <string>

#include "game/base/TimeUtil.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/RewardCommon.h"
#include "game/screens/RewardHud.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace {
// Toggles the image's parent, so whatever else sits in that row goes with it; an image without a
// parent is left alone.
void ShowRow(runtime::Image* image, bool show) {
  if (!image || !image->transform().parent()) return;
  UIUtil::SetGameObjectActive(&image->transform().parent()->gameObject(), show);
}
}  // namespace

void RewardQuaroPanel::Show(std::vector<GetInfo> gains) {
  UIQuaroManager* ui = reward::Ui();
  if (!ui) return;
  if (auto* open = ui->IsOpenUIPanel<RewardQuaroPanel>() ? ui->GetUIPanel<RewardQuaroPanel>() : nullptr) {
    // The server's new total is the balance from now on; the show waits its turn.
    Book(gains);
    // Must come after Book, because the move gives the list away.
    open->_next.push_back(std::move(gains));
    return;
  }
  ui->ShowPanel<RewardQuaroPanel>(std::move(gains));
}

// Gold carries the new total in Count and replaces the balance, while coins add AddCount cut to a
// whole number: 12.7 adds 12.
void RewardQuaroPanel::Book(const std::vector<GetInfo>& gains) {
  UserQuaroManager& users = UserQuaroManager::Instance();
  for (const GetInfo& info : gains) {
    if (info.ItemType == ItemType::Gold) users.SetGold(reward::FloatText(info.Count), false);
    else if (info.ItemType == ItemType::Coin) users.AddCoin(static_cast<int32_t>(std::trunc(info.AddCount)), false, true);
  }
}

void RewardQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  if (const auto* booked = std::any_cast<Booked>(&Obj)) {
    _data = booked->gains;
    _booked = true;
  } else {
    _data = ObjAs<std::vector<GetInfo>>({});
  }
}

void RewardQuaroPanel::PanelRefresh() {
  ShowRow(GoldImage.Get(), false);
  ShowRow(CoinImage.Get(), false);
  // The server's new total is booked at once; the HUD shows the gain when the icons land.
  if (!_booked) Book(_data);
  _booked = true;
  runtime::Ref<RewardQuaroPanel> self(this);
  for (const GetInfo& info : _data) {
    if (info.ItemType == ItemType::Gold) {
      ShowRow(GoldImage.Get(), true);
      if (auto* text = GoldText.Get()) text->text = "+" + UIUtil::GoldFormat(reward::FloatText(info.AddCount));
      // Cents are rounded, not cut: 0.29f times 100 is about 28.9999992 and must become 29.
      const int64_t add = std::llround(static_cast<double>(info.AddCount) * 100.0);
      TimeUtil::Instance().DelayCallback(kFlyAt, [self, add] {
        RewardQuaroPanel* panel = self.Get();
        if (panel && panel->GoldImage) UIUtil::FlyCoin(panel->GoldImage->transform().position());
        // Stands outside the panel check, so the HUD counter catches up even if the panel has
        // already gone.
        if (IRewardHud* hud = RewardHud::Get()) hud->RefreshGold(true, add);
      });
    } else if (info.ItemType == ItemType::Coin) {
      const auto coin = static_cast<int32_t>(std::trunc(info.AddCount));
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

void RewardQuaroPanel::PanelHide() {
  BasePanel::PanelHide();
  if (_next.empty()) return;
  // The next show opens once this one is gone from the manager (later in this frame's callbacks).
  auto next = std::make_shared<std::deque<std::vector<GetInfo>>>(std::move(_next));
  // The queue now lives in the shared pointer and outlasts this panel; a moved-from deque has no
  // promised content, hence the clear.
  _next.clear();
  // With A, B and C waiting, A opens and takes B and C into its own queue; if another show has
  // opened by then, all three wait behind that one.
  TimeUtil::Instance().DelayCallback(0.0f, [next] {
    UIQuaroManager* ui = reward::Ui();
    if (!ui || next->empty()) return;
    auto* panel = ui->IsOpenUIPanel<RewardQuaroPanel>() ? ui->GetUIPanel<RewardQuaroPanel>() : nullptr;
    if (!panel) {
      // Wrapped in Booked because Show already credited this list when it came in.
      panel = ui->ShowPanel<RewardQuaroPanel>(Booked{std::move(next->front())});
      next->pop_front();
    }
    // Whatever is still waiting waits for this one.
    if (panel)
      for (auto& gains : *next) panel->_next.push_back(std::move(gains));
  });
}

void RewardQuaroPanel::Reflect(runtime::Fields& f) {
  f("GoldImage", GoldImage);
  f("CoinImage", CoinImage);
  f("GoldText", GoldText);
  f("CoinText", CoinText);
}
