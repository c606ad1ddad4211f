/*
 * Lists the car or scene skins of the unlock table and handles choosing and buying them.
 * PanelRefresh clones the hidden template for each table entry, and Init works out the clone's
 * state from the player record. A click then follows that state: a tip for a locked skin,
 * selection for an owned one, a purchase for one on sale. The record is updated before Apply,
 * since Apply passes on just the car-or-scene choice and not the skin's id.
 */
#include "game/screens/SkinPanel.h"

#include <algorithm>
#include <string>

#include "game/board/QuaroGameLogicManager.h"
#include "game/platform/ResourceQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/RewardCommon.h"
#include "game/tables/TableQuaroManager.h"
#include "game/tables/UnlockTable.h"
#include "game/ui/TextFormat.h"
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
void Show(runtime::GameObject* node, bool show) { UIUtil::SetGameObjectActive(node, show); }

void SetSprite(runtime::Image* image, const std::string& path) {
  if (!image) return;
  if (auto sprite = ResourceQuaroManager::Instance().GetSprite(path)) image->SetSprite(sprite);
}

// The hook, when set, fully replaces the direct call to the board.
void Apply(bool isCar) {
  if (SkinPanel::ApplySkin) {
    SkinPanel::ApplySkin(isCar);
    return;
  }
  auto& board = GameLogic::QuaroGameLogicManager::Instance();
  if (isCar) board.ChangeCarSkin();
  else board.SceneChanged();
}
}  // namespace

void SkinCell::Init(SkinPanel* skinPanel, bool isCar, const UnlockInfo& unlockInfo) {
  gameObject().SetActive(true);
  _skinPanel = runtime::Ref<SkinPanel>(skinPanel);
  _isCar = isCar;
  _unlockInfo = &unlockInfo;

  const UserData* record = reward::Record();
  const int32_t level = record ? record->Level : 1;
  const int32_t selected = record ? (isCar ? record->CarId : record->SceneId) : 0;
  // Static, so the reference below has a living empty list to bind to when there is no record.
  static const std::vector<int32_t> kNone;
  const std::vector<int32_t>& owned = record ? (isCar ? record->GetCarIds : record->GetSceneIds) : kNone;
  // Reaching the level exactly is enough: at player level 5 a skin for level 5 is unlocked.
  _isUnlock = level >= unlockInfo.level;
  _isGet = std::find(owned.begin(), owned.end(), unlockInfo.unlock_id) != owned.end();
  _isSelected = selected == unlockInfo.unlock_id;

  std::string background = "Atlas/SkinPanel/bg_skin_lock";
  // Ownership is tested before selection, so an unlocked skin that is not owned gets _cost
  // whatever the record has selected.
  if (_isUnlock) background = "Atlas/SkinPanel/bg_" + unlockInfo.type + (!_isGet ? "_cost" : _isSelected ? "_selected" : "_normal");
  if (runtime::Button* bg = BG.Get()) SetSprite(bg->gameObject().GetComponent<runtime::Image>(), background);

  const std::string id = std::to_string(unlockInfo.unlock_id);
  if (runtime::Image* icon = Icon.Get()) {
    SetSprite(icon, isCar ? "Atlas/Cars/car_" + id : "Atlas/Scenes/scene_" + id);
    // A locked skin shows only its silhouette.
    icon->color = _isUnlock ? glm::vec4(1, 1, 1, 1) : glm::vec4(0, 0, 0, 1);
  }
  Show(Selected.Get(), _isSelected);
  Show(Lock.Get(), !_isUnlock);
  if (runtime::Text* name = Name.Get()) {
    // Hidden while the skin is for sale, when the price tag below shows instead; a locked skin not
    // yet owned shows the level it needs.
    Show(&name->gameObject(), _isGet || !_isUnlock);
    name->text = _isGet ? unlockInfo.Name() : TextFormat::Text(14, {std::to_string(unlockInfo.level)});
  }
  if (runtime::Text* coin = Coin.Get()) {
    coin->text = std::to_string(unlockInfo.coin);
    if (runtime::Transform* tag = coin->transform().parent()) Show(&tag->gameObject(), _isUnlock && !_isGet);
  }
  UIUtil::AddListener(BG.Get(), reward::Call(this, &SkinCell::Click), false, UIUtil::kClickSound);
}

// The level is tested first, so a skin above the player's level reports Locked even when it is
// owned.
SkinCell::State SkinCell::state() const {
  if (!_isUnlock) return State::Locked;
  if (!_isGet) return State::ForSale;
  return _isSelected ? State::Selected : State::Owned;
}

int32_t SkinCell::unlockId() const { return _unlockInfo ? _unlockInfo->unlock_id : 0; }

void SkinCell::Click() {
  const UserData* record = reward::Record();
  UIQuaroManager* ui = reward::Ui();
  if (!record || !_unlockInfo) return;
  SkinPanel* panel = _skinPanel.Get();
  UserQuaroManager& users = UserQuaroManager::Instance();
  // Read from the record at the click, not from the flag Init stored in the cell.
  const int32_t selected = _isCar ? record->CarId : record->SceneId;
  const int32_t id = _unlockInfo->unlock_id;
  if (!_isUnlock) {
    if (ui) ui->ShowPopTip(9, {});
    return;
  }
  if (_isGet) {
    // Clicking the skin already in use changes nothing and just closes the panel.
    if (selected != id) {
      users.SelectSkin(_isCar, id);
      Apply(_isCar);
    }
    if (panel) panel->PanelClose();
    return;
  }
  // A balance equal to the price is enough: 50 coins buy a skin for 50, while 49 bring up the tip.
  if (record->Coin < _unlockInfo->coin) {
    if (ui) ui->ShowPopTip(10, {});
    return;
  }
  users.AddCoin(-_unlockInfo->coin, true, false);
  users.SelectSkin(_isCar, id);
  users.AddOwnedSkin(_isCar, id);
  Apply(_isCar);
  if (ui) ui->ShowPopTip(17, {});
  if (panel) panel->PanelClose();
}

void SkinCell::Reflect(runtime::Fields& f) {
  f("BG", BG);
  f("Icon", Icon);
  f("Selected", Selected);
  f("Lock", Lock);
  f("Coin", Coin);
  f("Name", Name);
}

void SkinPanel::PanelInit() {
  _isCar = ObjAs<bool>(true);
  BasePanel::PanelInit();
  // The :: prefix is needed because the member SkinCell hides the class name in here. The template
  // itself is switched off, and Init turns each clone on.
  if (::SkinCell* cell = SkinCell.Get()) cell->gameObject().SetActive(false);
  UIUtil::AddListener(CloseBtn.Get(), reward::Call<BasePanel>(this, &BasePanel::PanelClose));
}

void SkinPanel::PanelRefresh() {
  if (auto* title = Title.Get()) title->text = TextFormat::Text(_isCar ? 7 : 8);
  const auto* tables = TableQuaroManager::Instance().UnlockTable.get();
  ::SkinCell* cellTemplate = SkinCell.Get();
  // Checked before the old cells are destroyed, so a missing table or template leaves the current
  // cells as they are.
  if (!tables || !cellTemplate) return;
  for (auto& cell : _cells)
    if (auto* c = cell.Get()) runtime::Destroy(&c->gameObject());
  _cells.clear();
  runtime::Transform* grid = cellTemplate->transform().parent();
  for (const UnlockInfo& info : _isCar ? tables->CarUnlockInfos : tables->SceneUnlockInfos) {
    runtime::GameObject* copy = runtime::Instantiate(cellTemplate->gameObject(), grid, false);
    auto* cell = copy ? copy->GetComponent<::SkinCell>() : nullptr;
    if (!cell) continue;
    // Init keeps the address of info, so info must stay a reference to the table's entry and not
    // become a loop copy.
    cell->Init(this, _isCar, info);
    _cells.emplace_back(cell);
  }
}

void SkinPanel::Reflect(runtime::Fields& f) {
  f("CloseBtn", CloseBtn);
  f("Title", Title);
  f("SkinCell", SkinCell);
}
