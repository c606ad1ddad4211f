/*
 * Shows a new player's cash gift, which arrives as the panel's opening argument, and sets the
 * local balance to the total the server sent with it. PanelRefresh picks the country's picture and
 * fills in the amount; the button then passes the same gift to the reward display and closes the
 * panel.
 */
#include "game/screens/NewPeoplePopupQuaroPanel.h"

#include <cctype>
#include <vector>

#include "game/net/S2CRecords.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/GetInfo.h"
#include "game/screens/RewardCommon.h"
#include "game/screens/RewardQuaroPanel.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"

void NewPeoplePopupQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  _data = ObjAs<std::shared_ptr<NewPeopleRewardGetS2C>>(nullptr);
  UIUtil::AddListener(FreeGetBtn.Get(), reward::Call(this, &NewPeoplePopupQuaroPanel::FreeGetCall));
}

void NewPeoplePopupQuaroPanel::PanelRefresh() {
  UserQuaroManager& users = UserQuaroManager::Instance();
  std::string cc = users.CountryCode;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  for (char& c : cc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A code of "US" switches on "main/spin_us". A country without such a node changes nothing, so
  // the layout's default picture stays.
  if (runtime::Transform* picture = transform().Find("main/spin_" + cc)) picture->gameObject().SetActive(true);
  const bool has = _data && _data->resData;
  if (auto* label = Count.Get()) label->text = has ? UIUtil::GoldFormat(_data->resData->amount) : "";
  // The total is set and not added to, so refreshing the panel again cannot pay the gift twice.
  if (has) users.SetGold(_data->resData->balance, false);
}

void NewPeoplePopupQuaroPanel::FreeGetCall() {
  if (_data && _data->resData) {
    GetInfo gain{ItemType::Gold, reward::ParseMoney(_data->resData->amount),
                 reward::ParseMoney(_data->resData->balance)};
    RewardQuaroPanel::Show({gain});
  }
  // Reached without gift data as well, so the player can always leave the panel.
  PanelClose();
}

void NewPeoplePopupQuaroPanel::Reflect(runtime::Fields& f) {
  f("FreeGetBtn", FreeGetBtn);
  f("Count", Count);
}
