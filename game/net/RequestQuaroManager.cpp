#include "game/net/RequestQuaroManager.h"

#include <utility>

#include "game/base/TableNumbers.h"
#include "game/net/ServerCall.h"
#include "game/profile/UserQuaroManager.h"
#include "game/records/ConfigQuaroS2CDataJson.h"
#include "runtime/core/Log.h"

namespace {

// The profile that takes the answer, or none (logged) while the player record is not loaded.
UserQuaroManager* Profile(const char* operation) {
  if (UserQuaroManager::HasInstance() && UserQuaroManager::Instance().Record())
    return &UserQuaroManager::Instance();
  runtime::Log::Error(std::string("RequestQuaroManager.") + operation +
                      ": the player record is not loaded; the answer is not applied");
  return nullptr;
}

// The number itself is thrown away; what matters is that the table parser accepts the text.
bool IsDecimal(const std::string& text) {
  float ignored = 0;
  return TableNumbers::ParseFloat(text, ignored);
}

// Whether a reward payload holds what its screen shows and credits: amounts as decimal texts.
bool Usable(const LuckyDrawQuaroS2CData& d) { return IsDecimal(d.amount) && IsDecimal(d.balance); }
// This answer has no balance check, unlike the draws and claims around it: only the amount is
// required.
bool Usable(const MergeRewardQuaroS2CData& d) { return IsDecimal(d.amount); }
bool Usable(const MergeRewardGetQuaroS2CData& d) { return IsDecimal(d.amount) && IsDecimal(d.balance); }
bool Usable(const NewPeopleRewardGetS2CData& d) { return IsDecimal(d.amount) && IsDecimal(d.balance); }
// A count is not a text that can be parsed, so its presence is what is checked.
bool Usable(const UploadQuaroS2CData& d) { return d.hasAllSpActs; }

// The operations whose callers act only on success hear only of a success whose payload they can
// use; a success without one is logged and treated as no answer.
template <class TAnswer>
bool IsUsableSuccess(const std::shared_ptr<TAnswer>& answer, const char* operation) {
  // No answer and a failure code are ordinary outcomes and pass without a log line here; only a
  // success with a bad payload is reported.
  if (!answer || !answer->IsSuccess()) return false;
  if (answer->resData && Usable(*answer->resData)) return true;
  runtime::Log::Error(std::string("RequestQuaroManager.") + operation +
                      ": the server answered success without a usable resData; taken as no answer");
  return false;
}

// The same for the rewards the player pressed for, which also hear of no answer at all (none), so
// the press is answered: a refusal or an unusable success still goes unheard.
template <class TAnswer>
std::function<void(std::shared_ptr<TAnswer>)> OnSuccessOrNone(const char* operation,
                                                              std::function<void(std::shared_ptr<TAnswer>)> callback) {
  return [operation, callback = std::move(callback)](std::shared_ptr<TAnswer> answer) {
    if (!callback) return;
    if (!answer) callback(nullptr);
    else if (IsUsableSuccess(answer, operation)) callback(std::move(answer));
  };
}

// On anything but a usable success the callback is not called at all, so a caller cannot use it to
// learn of a failure. The operation name is held as a bare pointer until the answer comes and must
// outlive it, as string literals do.
template <class TAnswer>
std::function<void(std::shared_ptr<TAnswer>)> OnlyOnSuccess(const char* operation,
                                                            std::function<void(std::shared_ptr<TAnswer>)> callback) {
  return [operation, callback = std::move(callback)](std::shared_ptr<TAnswer> answer) {
    // The check comes before the test for a callback, so an unusable payload is logged even when
    // nobody listens.
    if (IsUsableSuccess(answer, operation) && callback) callback(std::move(answer));
  };
}

}  // namespace

using namespace ServerOperations;

void RequestQuaroManager::Init() {
  GoldRewardInfo(nullptr);
  const UserData* record = UserQuaroManager::HasInstance() ? UserQuaroManager::Instance().Record() : nullptr;
  const std::string configJson = record ? runtime::ToJsonText(record->ConfigQuaroS2CData) : "null";
  if (Links.SetCommonConfig) Links.SetCommonConfig(configJson);
}

void RequestQuaroManager::UserRegister(std::function<void(bool)> callback) {
  ServerCall(kUserRegister, [callback = std::move(callback)](std::shared_ptr<RegisterS2C> answer) {
    // A success without a usable id would leave the player without one: it counts as a failure.
    const bool ok = answer && answer->IsSuccess() && answer->resData && !answer->resData->userUuid.empty();
    if (ok) {
      // The id is stored before the callback runs, so the callback can already work with it. `ok`
      // describes the server's answer only: without a loaded record the id is not applied, and the
      // callback still gets true.
      if (UserQuaroManager* users = Profile("UserRegister")) users->ApplyRegistration(answer->resData->userUuid);
    } else if (answer && answer->IsSuccess()) {
      // Separates this case from a plain refusal, since the callback gets false for both.
      runtime::Log::Error("RequestQuaroManager.UserRegister: the server registered the player without an id");
    }
    if (callback) callback(ok);
  });
}

void RequestQuaroManager::UserClear(std::function<void(bool)> callback) {
  ServerCall(kUserClear, [callback = std::move(callback)](std::shared_ptr<ClearQuaroS2C> answer) {
    // A missing answer and a failure code look the same to the caller: both are false.
    if (callback) callback(answer && answer->IsSuccess());
  });
}

void RequestQuaroManager::UserConfig(std::function<void(bool)> callback) {
  // Shared by the kept and the fresh configuration. It takes over the callback, which leaves the
  // parameter empty, so both routes below have to report through it.
  const auto apply = [callback = std::move(callback)](std::shared_ptr<ConfigQuaroS2CData> answer) {
    if (answer) {
      // Any answer is the configuration, whatever its result code: missing keys are defaults.
      if (UserQuaroManager* users = Profile("UserConfig")) users->ApplyConfiguration(*answer);
    }
    if (callback) callback(answer != nullptr);
  };
  // The first configuration of the process is kept, and handed over at once.
  if (const auto& kept = ConfigCache::Get()) {
    // The kept configuration is applied again, so a record loaded since then gets it too. The copy
    // protects the kept one from changes, and the callback runs before UserConfig returns.
    apply(std::make_shared<ConfigQuaroS2CData>(*kept));
    return;
  }
  ServerCall(kUserConfig, [apply](std::shared_ptr<ConfigQuaroS2CData> answer) {
    // Has to come first, as the next line gives the pointer away. No answer keeps nothing, so a
    // later call asks the server again.
    if (answer) ConfigCache::Keep(*answer);
    apply(std::move(answer));
  });
}

void RequestQuaroManager::GoldRewardInfo(std::function<void(std::shared_ptr<GoldRewardQuaroS2C>)> callback) {
  ServerCall(kGoldRewardInfo, [callback = std::move(callback)](std::shared_ptr<GoldRewardQuaroS2C> answer) {
    if (!answer) {
      if (callback) callback(nullptr);  // no answer: the withdrawal button says so
      return;
    }
    if (!answer->resData) return;
    const GoldRewardS2CData& data = *answer->resData;
    // Each mirrored counter is taken only when the answer really carries it.
    if (UserQuaroManager* users = Profile("GoldRewardInfo"))
      users->ApplyCashStatus(data.nowBal, data.hasSpAllAct ? std::optional<int32_t>(data.spAllAct) : std::nullopt,
                             data.hasNowDays ? std::optional<int32_t>(data.nowDays) : std::nullopt);
    if (callback) callback(std::move(answer));
  });
}

void RequestQuaroManager::GoldQuaroGet(std::function<void(std::shared_ptr<GoldGetQuaroS2C>)> callback) {
  // Nothing is filtered: the caller also gets failures and a null pointer, and has to check for
  // both. The wrapper only guards against an empty callback.
  ServerCall(kGoldQuaroGet, [callback = std::move(callback)](std::shared_ptr<GoldGetQuaroS2C> answer) {
    if (callback) callback(std::move(answer));
  });
}

void RequestQuaroManager::LuckyQuaroDraw(std::function<void(std::shared_ptr<LuckyDrawQuaroS2C>)> callback) {
  ServerCall(kLuckyQuaroDraw, OnSuccessOrNone("LuckyQuaroDraw", std::move(callback)));
}

void RequestQuaroManager::MergeReward(std::function<void(std::shared_ptr<MergeRewardQuaroS2C>)> callback) {
  ServerCall(kMergeReward, OnlyOnSuccess("MergeReward", std::move(callback)));
}

void RequestQuaroManager::MergeRewardGet(MergeClaimKind kind,
                                         std::function<void(std::shared_ptr<MergeRewardGetQuaroS2C>)> callback) {
  ServerCall(kMergeRewardGet, OnSuccessOrNone("MergeRewardGet", std::move(callback)), static_cast<int>(kind));
}

void RequestQuaroManager::MergeRewardGet1(std::function<void(std::shared_ptr<MergeRewardGetQuaroS2C>)> callback) {
  // Shares its answer type, and so its payload check, with MergeRewardGet; only the operation and
  // the name in the log differ.
  ServerCall(kMergeRewardGet1, OnlyOnSuccess("MergeRewardGet1", std::move(callback)));
}

void RequestQuaroManager::NewPeopleRewardQuaroGet(
    std::function<void(std::shared_ptr<NewPeopleRewardGetS2C>)> callback) {
  // A refused or unanswered claim leaves the caller without any call, as with the other rewards.
  ServerCall(kNewPeopleReward, OnlyOnSuccess("NewPeopleRewardQuaroGet", std::move(callback)));
}

void RequestQuaroManager::UploadCar2048(std::function<void(std::shared_ptr<UploadQuaroS2C>)> callback) {
  ServerCall(kUploadCar2048, [callback = std::move(callback)](std::shared_ptr<UploadQuaroS2C> answer) {
    // Checked here and not through OnlyOnSuccess, because that wrapper does nothing beyond calling
    // the callback, while the count and the refresh below are due even without one.
    if (!IsUsableSuccess(answer, "UploadCar2048")) return;
    // The count is stored before the refresh, so a screen that reads the profile finds the new
    // value.
    if (UserQuaroManager* users = Profile("UploadCar2048")) users->ApplyCar2048Count(answer->resData->allSpActs);
    // The link is looked up when the answer arrives, so a handler put in place after the request
    // was sent is still used.
    if (const auto& refresh = RequestQuaroManager::Instance().Links.RefreshCar2048) refresh();
    if (callback) callback(std::move(answer));
  });
}
