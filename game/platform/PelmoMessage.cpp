#include "game/platform/PelmoMessage.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "game/base/DebugUtil.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/platform/SdkManager.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Log.h"
#include "runtime/services/CountryCodes.h"

namespace {
using Json = nlohmann::json;

// The development log quotes a message up to this length.
constexpr std::size_t kLoggedText = 4096;
// A region text longer than this is not a region.
constexpr std::size_t kMaxAreaText = 64;

// The text of a string member, or none when it is missing or not a string.
const std::string* StringMember(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

}  // namespace

bool PelmoMessage::ReceiveNativeMessage(std::string_view operation, const std::string& text) {
  if (operation != "onMessage") return false;
  onMessage(text);
  return true;
}

void PelmoMessage::onMessage(const std::string& jsonCallbackData) {
  if (runtime::Log::DevMode()) {
    const bool cut = jsonCallbackData.size() > kLoggedText;
    DebugUtil::Log("PelmoMessage: " + jsonCallbackData.substr(0, kLoggedText) + (cut ? "..." : ""));
  }
  const Json message = Json::parse(jsonCallbackData, nullptr, false);
  if (!message.is_object()) return;
  const std::string* action = StringMember(message, "zint_action_car");
  if (!action) return;
  const std::string* data = StringMember(message, "zint_data_car");

  if (*action == "AudioPause") {
    AudioQuaroManager::Instance().StopBGM();
  } else if (*action == "AudioPlay") {
    AudioQuaroManager::Instance().PlayBGM();
  } else if (*action == "OnApplicationPause" || *action == "OnApplicationQuit") {
    UserQuaroManager::Instance().SaveData();
  } else if (*action == "zvm_get_country_pelmo") {
    if (data) OnCountry(*data);
  } else if (*action == "zvm_video_error_pelmo") {
    SdkManager::VideoFinished(false);
  } else if (*action == "zvm_video_complete_pelmo") {
    SdkManager::VideoFinished(true);
  }
  // "zvm_video_show_pelmo" and every other action: nothing.
}

void PelmoMessage::OnCountry(const std::string& data) {
  const Json record = Json::parse(data, nullptr, false);
  if (!record.is_object()) return;
  const std::string* country = StringMember(record, "country");
  if (!country || country->empty()) return;  // start-up keeps waiting for a real answer
  // Two letters, or three ("USA"), taken in upper case: the country picks languages, currencies
  // and picture paths, so nothing else gets in.
  const std::optional<std::string> code = runtime::CountryCodes::ToAlpha2(*country);
  if (!code) {
    runtime::Log::Error("PelmoMessage: the country answer is not a two- or three-letter country code; ignored");
    return;
  }
  const std::string* area = StringMember(record, "ara");
  if (area && area->size() > kMaxAreaText) {
    runtime::Log::Error("PelmoMessage: the region text of the country answer is too long; ignored");
    return;
  }
  UserQuaroManager::Instance().SetCountry(*code, area ? *area : std::string());
}
