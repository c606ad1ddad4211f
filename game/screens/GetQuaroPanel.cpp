/*
 * Shows a list of prizes and books them when the player collects. GetQuaroPanel clones a hidden
 * template for each GetInfo, and each GetItem keeps its kind and amounts from Init until GetCall
 * needs them. Collecting writes to the player's profile first, then refreshes the HUD counter
 * where the kind has one, and sends an icon or coins flying. A flag lets this happen once per
 * panel, and hiding the panel stops the endless glow animations.
 */
#include "game/screens/GetQuaroPanel.h"

#include <cmath>
#include <string>

#include "game/net/RequestQuaroManager.h"
#include "game/platform/ResourceQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/RewardCommon.h"
#include "game/screens/RewardHud.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Instantiate.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace {
// Drops the fraction, so 12.7 becomes 12: prizes arrive as floats, but coins and items are counted
// whole.
int32_t Whole(float v) { return static_cast<int32_t>(std::trunc(v)); }

std::string LowerCountry() {
  std::string cc = UserQuaroManager::Instance().CountryCode;
  // The cast to unsigned char is required, since std::tolower is undefined for negative char
  // values other than EOF.
  for (char& c : cc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return cc;
}
}  // namespace

void GetItem::Init(ItemType itemType, float addCount, float count) {
  _itemType = itemType;
  _addCount = addCount;
  _count = count;
  if (runtime::GameObject* glow = Glow.Get()) {
    // A second Init would otherwise leave the earlier endless rotation running beside the new one.
    _tweener.Kill();
    // A full turn at constant speed ends where it began, so restarting the loop shows no jump.
    _tweener = runtime::Tweens::LocalRotate(glow->transform(), {0, 0, 360}, kGlowTurn, runtime::RotateMode::LocalAxisAdd)
                   .SetEase(runtime::Ease::Linear)
                   .SetLoops(-1, runtime::LoopType::Restart);
  }
  std::string countText = "+" + reward::FloatText(addCount);
  std::string sprite;
  float scale = 1.5f;
  switch (itemType) {
    case ItemType::BombCar:
    case ItemType::DoubleCar:
    case ItemType::Car2048: sprite = "Atlas/Items/" + std::string(ItemTypeName(itemType)); break;
    case ItemType::Gold:
      sprite = "Atlas/GoldDui/golds_" + LowerCountry();
      countText = "+" + UIUtil::GoldFormat(reward::FloatText(addCount));
      scale = 2.0f;
      break;
    case ItemType::Coin:
      sprite = "Atlas/Coin/coin_dui";
      // Only the label uses the CoinModified amount; _addCount keeps the unmodified one, which
      // GetCall hands to AddCoin.
      countText = "+" + std::to_string(UserQuaroManager::CoinModified(Whole(addCount)));
      break;
  }
  if (runtime::Text* label = Count.Get()) label->text = countText;
  if (runtime::Image* icon = Icon.Get()) {
    // If the sprite is missing, the icon keeps its picture and size, but the scale below still
    // applies.
    if (auto picture = ResourceQuaroManager::Instance().GetSprite(sprite)) {
      icon->SetSprite(picture);
      icon->SetNativeSize();
    }
    icon->transform().SetLocalScale(glm::vec3(scale));
  }
}

void GetItem::GetCall() {
  UserQuaroManager& users = UserQuaroManager::Instance();
  const UserData* record = reward::Record();
  IRewardHud* hud = RewardHud::Get();
  runtime::Image* icon = Icon.Get();
  // The flight starts at the icon, or at the item itself when there is no icon.
  const glm::vec3 from = icon ? icon->transform().position() : transform().position();
  // Without an icon or a known HUD position the animation is skipped; the prize is booked
  // regardless.
  auto flyTo = [&](std::optional<glm::vec3> to) {
    if (icon && to) UIUtil::FlyGameObject(&icon->gameObject(), *to);
  };
  switch (_itemType) {
    case ItemType::Gold:
      // Cash is set to the new total, not added: a gain of 5 with a Count of 25 sets 25. The other
      // kinds add _addCount.
      users.SetGold(reward::FloatText(_count), true);
      UIUtil::FlyCoin(from);
      break;
    case ItemType::Coin:
      users.AddCoin(Whole(_addCount), true, true);
      UIUtil::FlyCoin(std::nullopt, from);
      break;
    case ItemType::BombCar:
      if (record) users.AddBombCarCount(Whole(_addCount));
      if (hud) hud->RefreshBombCarCount();
      flyTo(hud ? hud->BombBtnPosition() : std::nullopt);
      break;
    case ItemType::DoubleCar:
      if (record) users.AddDoubleCarCount(Whole(_addCount));
      if (hud) hud->RefreshDoubleCarCount();
      flyTo(hud ? hud->DoubleBtnPosition() : std::nullopt);
      break;
    case ItemType::Car2048:
      if (record) users.AddCar2048Count(Whole(_addCount));
      if (hud) hud->RefreshCar2048();
      // Uploaded only after the count has been raised above, so the order of these calls matters.
      RequestQuaroManager::Instance().UploadCar2048(nullptr);
      flyTo(hud ? hud->Car2048CountPosition() : std::nullopt);
      break;
  }
}

void GetItem::KillGlow() { _tweener.Kill(); }

void GetItem::Reflect(runtime::Fields& f) {
  f("Glow", Glow);
  f("Icon", Icon);
  f("Count", Count);
}

void GetQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  _data = ObjAs<std::vector<GetInfo>>({});
  UIUtil::AddListener(GetBtn.Get(), reward::Call(this, &GetQuaroPanel::GetCall));
  // The template stays hidden; only its copies are meant to be seen.
  if (::GetItem* item = GetItem.Get()) item->gameObject().SetActive(false);
}

void GetQuaroPanel::PanelRefresh() {
  ::GetItem* itemTemplate = GetItem.Get();
  if (!itemTemplate) return;
  runtime::Transform* row = itemTemplate->transform().parent();
  for (const GetInfo& info : _data) {
    runtime::GameObject* copy = runtime::Instantiate(itemTemplate->gameObject(), row, false);
    if (!copy) continue;
    // Copies of the inactive template start inactive too, so each has to be switched on.
    copy->SetActive(true);
    // The leading :: names the class, because inside this panel plain GetItem is the member
    // holding the template.
    auto* item = copy->GetComponent<::GetItem>();
    if (!item) continue;
    item->Init(info.ItemType, info.AddCount, info.Count);
    _getItems.emplace_back(item);
  }
}

void GetQuaroPanel::GetCall() {
  // The click's input block ends before the close does: a second tap in between must not book
  // the prizes again.
  if (_collected) return;
  // Set before the loop, so a call arriving while the prizes are being booked already finds it.
  _collected = true;
  for (auto& item : _getItems)
    if (::GetItem* i = item.Get()) i->GetCall();
  PanelClose();
}

void GetQuaroPanel::PanelHide() {
  BasePanel::PanelHide();
  // The glow loops without end, so it has to be stopped by hand. An item may already be gone,
  // hence the check on each Ref.
  for (auto& item : _getItems)
    if (::GetItem* i = item.Get()) i->KillGlow();
}

void GetQuaroPanel::Reflect(runtime::Fields& f) {
  f("GetBtn", GetBtn);
  f("GetItem", GetItem);
}
