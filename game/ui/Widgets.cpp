/*
 * Fills in UI pieces from the player's profile and the text table: Start looks up a sibling
 * component on the same game object, builds an asset path or fetches a text, and writes the result
 * there. A missing sibling leaves the object as authored, with an error logged by all but the iOS
 * hook. Only the tip works per frame, adding its speed to its own position.
 */
#include "game/ui/Widgets.h"

#include <algorithm>
#include <cctype>

#include "game/platform/ResourceQuaroManager.h"
#include "game/platform/SdkManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/ui/TextFormat.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Sprite.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

void Tip::SetText(const std::string& str) {
  if (auto* label = Text.Get()) label->text = str;
}

void Tip::Update() {
  // Scaling by the frame's length keeps the speed independent of the frame rate: at 50 frames a
  // second one step is 100 * 0.02 = 2 units.
  transform().SetLocalPosition(transform().localPosition() +
                               glm::vec3(0.0f, kRiseSpeed, 0.0f) * runtime::Time::deltaTime());
}

void Tip::Reflect(runtime::Fields& f) { f("Text", Text); }

void TextUtil::Start() { Refresh(); }

void TextUtil::Refresh() {
  auto* label = gameObject().GetComponent<runtime::Text>();
  if (!label) {
    runtime::Log::Error("TextUtil on " + gameObject().name() + ": the text label component is missing");
    return;
  }
  label->text = TextFormat::Text(Id);
}

void TextUtil::Reflect(runtime::Fields& f) { f("Id", Id); }

void TextImageUtil::Start() {
  auto* image = gameObject().GetComponent<runtime::Image>();
  if (!image) {
    runtime::Log::Error("Image is null !");
    return;
  }
  image->SetSprite(ResourceQuaroManager::Instance().GetSprite("Atlas/TextImages/" + Name + "_" +
                                                              UserQuaroManager::Instance().Language));
}

void TextImageUtil::Reflect(runtime::Fields& f) { f("Name", Name); }

void GoldUtil::Start() {
  auto* image = gameObject().GetComponent<runtime::Image>();
  if (!image) {
    runtime::Log::Error("Image is null !");
    return;
  }
  std::string cc = UserQuaroManager::Instance().CountryCode;
  // The sprite path takes the code in lower case, so US gives Atlas/Golds/gold_us. The lambda
  // takes unsigned char because tolower is undefined for negative values.
  std::transform(cc.begin(), cc.end(), cc.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto sprite = ResourceQuaroManager::Instance().GetSprite(IsDui ? "Atlas/GoldDui/golds_" + cc : "Atlas/Golds/gold_" + cc);
  // Leaving before both calls keeps the authored size as well as the picture.
  if (!sprite) return;
  image->SetSprite(sprite);
  image->SetNativeSize();
}

void GoldUtil::Reflect(runtime::Fields& f) { f("IsDui", IsDui); }

void UIFixUtil::Start() {
  if (!SdkManager::IsIOS) return;
  auto* rect = gameObject().GetComponent<runtime::RectTransform>();
  if (!rect) return;
  _topRectTransform = runtime::Ref<runtime::RectTransform>(rect);
  _sourcePos = rect->anchoredPosition();
  rect->SetAnchoredPosition(_sourcePos);
}
