/*
 * Fills the withdrawal screen from the tier lists handed over at opening and sends the withdrawal
 * request. PanelInit pairs toggles with tiers by index; a toggle change or a refresh runs
 * RefreshTier, which tests the requirements in a fixed order and stops at the first unmet one,
 * setting the tip, the bar and _tipId together. GoldGetCall later uses _tipId to explain a
 * refusal. Balances are compared in whole cents, while the bar takes float ratios that SetProgress
 * turns into a position and a percentage.
 */
#include "game/screens/GoldGetQuaroPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/base/TableNumbers.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/S2CRecords.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/AccountPanels.h"
#include "game/screens/RewardCommon.h"
#include "game/screens/RewardHud.h"
#include "game/ui/TextFormat.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"

namespace {
// A missing toggle, child or Text component is skipped, so a toggle without that label still
// works.
void SetLabel(runtime::Toggle* toggle, const char* path, const std::string& text) {
  if (!toggle) return;
  if (runtime::Transform* child = toggle->transform().Find(path))
    if (auto* label = child->gameObject().GetComponent<runtime::Text>()) label->text = text;
}

std::string Whole(int32_t v) { return std::to_string(v); }

float Ratio(float have, float need) { return have / need; }  // float division: x/0 is +inf, 0/0 NaN
}  // namespace

void ShowWithdrawalSuccess() {
  UIQuaroManager* ui = reward::Ui();
  // The success screen opens before SetGold overwrites the balance, so the old amount is still in
  // the record at that moment.
  if (ui) ui->ShowPanel<GoldGetSuccessQuaroPanel>();
  UserQuaroManager::Instance().SetGold("0", false);
  if (IRewardHud* hud = RewardHud::Get()) hud->RefreshGold(false, 0);
}

void GoldGetQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  _data = ObjAs<std::shared_ptr<GoldRewardQuaroS2C>>(nullptr);
  UIUtil::AddListener(GoldGetBtn.Get(), reward::Call(this, &GoldGetQuaroPanel::GoldGetCall));
  UIUtil::AddListener(CloseBtn.Get(), reward::Call<BasePanel>(this, &BasePanel::PanelClose));
  // Before any toggle is wired, so this reports nothing.
  if (!goldsToggles.empty())
    if (auto* first = goldsToggles.front().Get()) first->SetIsOnWithoutNotify(true);

  // Without server data both lists count as empty and the two loops below hide every toggle. It is
  // static because data may stay bound to it for the rest of the method.
  static const GoldRewardS2CData kEmpty;
  const GoldRewardS2CData& data = _data && _data->resData ? *_data->resData : kEmpty;
  runtime::Ref<GoldGetQuaroPanel> self(this);
  // With three toggles and two tiers the third toggle is hidden; tiers beyond the last toggle get
  // no place on the screen.
  for (size_t i = 0; i < goldsToggles.size(); ++i) {
    runtime::Toggle* toggle = goldsToggles[i].Get();
    if (!toggle) continue;
    if (i >= data.comList.size()) {
      toggle->gameObject().SetActive(false);
      continue;
    }
    SetLabel(toggle, "Label", UIUtil::GoldFormat(data.comList[i].target));
    // The listener keeps the index, not a reference to the tier, and checks panel, data and range
    // again when it runs, because it can fire long after PanelInit has returned.
    toggle->onValueChanged.AddListener([self, i](bool) {
      auto* panel = self.Get();
      if (panel && panel->_data && panel->_data->resData && i < panel->_data->resData->comList.size())
        panel->RefreshTier(panel->_data->resData->comList[i]);
    });
  }
  for (size_t i = 0; i < car2048Toggles.size(); ++i) {
    runtime::Toggle* toggle = car2048Toggles[i].Get();
    if (!toggle) continue;
    if (i >= data.spgList.size()) {
      toggle->gameObject().SetActive(false);
      continue;
    }
    SetLabel(toggle, "Label", UIUtil::GoldFormat(data.spgList[i].target));
    SetLabel(toggle, "Count/Value", Whole(data.spgList[i].s2Act));
    toggle->onValueChanged.AddListener([self, i](bool) {
      auto* panel = self.Get();
      if (panel && panel->_data && panel->_data->resData && i < panel->_data->resData->spgList.size())
        panel->RefreshTier(panel->_data->resData->spgList[i]);
    });
  }
}

// The first cash tier is shown because PanelInit switched on the first toggle without notifying
// anyone. With no cash tiers, the tip, the bar and _tipId keep their earlier values.
void GoldGetQuaroPanel::PanelRefresh() {
  const UserData* record = reward::Record();
  if (_data && _data->resData && !_data->resData->comList.empty()) RefreshTier(_data->resData->comList.front());
  if (auto* gold = GoldCount.Get()) gold->text = UIUtil::GoldFormat(TableNumbers::CentsText(record ? record->Gold.cents : 0));
  if (auto* cars = Car2048Count.Get()) cars->text = Whole(record ? record->Car2048Count : 0);
}

// Tests balance, then login days, then level, so a player short of both money and days is told
// about the money first. Without a record nothing on the screen changes.
void GoldGetQuaroPanel::RefreshTier(const ComList& com) {
  const UserData* record = reward::Record();
  if (!record) return;
  UserQuaroManager& users = UserQuaroManager::Instance();
  // Cleared first because the balance branch never writes this line; the text of the previously
  // chosen tier would otherwise stay.
  if (auto* login = LoginTip.Get()) login->text = "";
  const float need = com.S1Bal();
  // Rounded, not cut: 19.99 as a float is slightly less than 19.99, and times 100 it would be cut
  // to 1998 cents instead of 1999.
  const int64_t needCents = std::llround(static_cast<double>(need) * 100.0);
  const int64_t have = record->Gold.cents;
  if (have < needCents) {
    if (auto* tip = Tip.Get())
      tip->text = TextFormat::Text(41, {UIUtil::GoldFormat(TableNumbers::CentsText(needCents)),
                                        UIUtil::GoldFormat(TableNumbers::CentsText(needCents - have))});
    // With 1500 cents against a need of 20.00 the ratio is 15 / 20 = 0.75, and the tip above names
    // 20.00 and the missing 5.00.
    SetProgress(Ratio(static_cast<float>(static_cast<double>(have) / 100.0), need));
    _tipId = 45;
  } else if (users.LoginDays < com.s2Day) {
    if (auto* tip = Tip.Get()) tip->text = TextFormat::Text(43, {Whole(com.s2Day)});
    if (auto* login = LoginTip.Get()) login->text = TextFormat::Text(60, {Whole(users.LoginDays)});
    // Both sides become floats first; as integers, 3 days of 7 would divide to 0 and leave the bar
    // empty.
    SetProgress(Ratio(static_cast<float>(users.LoginDays), static_cast<float>(com.s2Day)));
    _tipId = 46;
  } else {
    ShowLevelRequirement(com.s3Lvl);
  }
}

// A car tier asks for cars and then for a level; cash and login days play no part. With 3 cars of
// 4 the tip names 4 and the missing 1, and the bar stands at 0.75.
void GoldGetQuaroPanel::RefreshTier(const SpgList& spg) {
  const UserData* record = reward::Record();
  if (!record) return;
  if (auto* login = LoginTip.Get()) login->text = "";
  if (record->Car2048Count < spg.s2Act) {
    if (auto* tip = Tip.Get()) tip->text = TextFormat::Text(42, {Whole(spg.s2Act), Whole(spg.s2Act - record->Car2048Count)});
    SetProgress(Ratio(static_cast<float>(record->Car2048Count), static_cast<float>(spg.s2Act)));
    _tipId = 57;
  } else {
    ShowLevelRequirement(spg.s3Lvl);
  }
}

// The last requirement for both kinds of tier, reached once the earlier ones are met. It is shown
// even if the level is high enough: level 12 against 10 gives 1.2, which SetProgress limits to a
// full bar.
void GoldGetQuaroPanel::ShowLevelRequirement(int32_t s3Lvl) {
  const UserData* record = reward::Record();
  const int32_t level = record ? record->Level : 1;
  // A tier's level is the player level: the one the HUD and this line show, and the one the
  // withdrawal reports to the server.
  if (auto* tip = Tip.Get()) tip->text = TextFormat::Text(44, {Whole(s3Lvl)});
  if (auto* login = LoginTip.Get()) login->text = TextFormat::Text(61, {Whole(level)});
  SetProgress(Ratio(static_cast<float>(level), static_cast<float>(s3Lvl)));
  _tipId = 47;
}

void GoldGetQuaroPanel::SetProgress(float value) {
  // A tier that asks for nothing (0 of 0) is met: a full bar rather than an empty one.
  if (std::isnan(value)) value = 1.0f;
  // An infinite ratio from a need of zero becomes 1 here. This value serves the text when there is
  // no slider; otherwise the slider's own value is read back, so that bar and percentage agree.
  float shown = std::clamp(value, 0.0f, 1.0f);
  if (auto* slider = Slider.Get()) {
    slider->SetValue(value);
    shown = slider->value();
  }
  // The fraction is cut off, so 0.999 reads 99%.
  if (auto* percent = JiuDu.Get()) percent->text = std::to_string(static_cast<int32_t>(shown * 100.0f)) + "%";
}

// Without user info the entry form opens instead and no request is sent; the player has to press
// the button again afterwards.
void GoldGetQuaroPanel::GoldGetCall() {
  const UserData* record = reward::Record();
  UIQuaroManager* ui = reward::Ui();
  if (!record || !record->UserQuaroInfo) {
    if (ui) ui->ShowPanel<UserInfoQuaroPanel>();
    return;
  }
  runtime::Ref<GoldGetQuaroPanel> self(this);
  // Kept for the case that the panel is gone when the answer arrives. If it still exists, its
  // current _tipId is used, which follows a tier chosen in the meantime.
  const int32_t tipId = _tipId;
  RequestQuaroManager::Instance().GoldQuaroGet([self, tipId](std::shared_ptr<GoldGetQuaroS2C> answer) {
    if (answer && answer->Accepted()) {
      // This needs nothing from the panel, so an accepted withdrawal is booked even after the
      // screen has been closed.
      ShowWithdrawalSuccess();
      return;
    }
    if (!answer) {
      reward::NoAnswer();
      return;
    }
    // The requirement on show is what the server most likely missed.
    const GoldGetQuaroPanel* panel = self.Get();
    if (UIQuaroManager* ui = reward::Ui()) ui->ShowPopTip(panel ? panel->_tipId : tipId, {});
  });
}

void GoldGetQuaroPanel::Reflect(runtime::Fields& f) {
  f("GoldGetBtn", GoldGetBtn);
  f("CloseBtn", CloseBtn);
  f("GoldCount", GoldCount);
  f("Car2048Count", Car2048Count);
  f("Slider", Slider);
  f("Tip", Tip);
  f("LoginTip", LoginTip);
  f("JiuDu", JiuDu);
  f("goldsToggles", goldsToggles);
  f("car2048Toggles", car2048Toggles);
}
