/*
 * Sends the server's operations and turns their answers into typed objects. A descriptor's Request
 * copies what it needs from the profile into a body, the shared InfoBase::Request adds the
 * player's id and the version code, and HttpQuaroManager carries the text. The answer comes back
 * later through a closure that parses it and calls the caller's callback, with none when there is
 * nothing to read. Two values outlive a single request: the kept configuration and the
 * merge-reward ActType, and both are cleared by the reset registered here.
 */
#include "game/net/Infos.h"

#include <utility>

#include "game/net/C2SRecordsJson.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/S2CRecordsJson.h"
#include "game/net/WireBody.h"
#include "game/profile/UserQuaroManager.h"
#include "game/records/ConfigQuaroS2CDataJson.h"
#include "runtime/core/Application.h"
#include "runtime/core/Log.h"

namespace {

// An empty text is sent as null: the server reads both as "not given".
std::optional<std::string> Given(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// None both while there is no profile manager and while the manager holds no record, so callers
// must test the result. The manager keeps ownership: use the pointer within the call and do not
// store it for the answer.
UserData* Record() {
  if (!UserQuaroManager::HasInstance()) return nullptr;
  return UserQuaroManager::Instance().UserData.get();
}

// Read from the manager itself and not from the record, so the area can be sent even while no
// record is loaded.
std::optional<std::string> Area() {
  if (!UserQuaroManager::HasInstance()) return std::nullopt;
  return Given(UserQuaroManager::Instance().Area);
}

// Reads an answer body into `TAnswer`; none when there is no answer or it is not a JSON object.
template <class TAnswer>
std::shared_ptr<TAnswer> ReadAnswer(const std::optional<std::string>& text, const std::string& path) {
  if (!text || text->empty()) return nullptr;
  runtime::json::Json parsed;
  std::string why;
  // A valid text such as [] or 5 also fails here, since fields can only be read from an object.
  // The parser then has no reason to give, and the message leaves out the parentheses.
  if (!runtime::json::ParseText(*text, parsed, &why) || !parsed.is_object()) {
    runtime::Log::Error("RequestQuaroManager: the answer of " + path + " is not a JSON object" +
                        (why.empty() ? std::string() : " (" + why + ")") + "; taken as no answer");
    return nullptr;
  }
  auto answer = std::make_shared<TAnswer>();
  runtime::json::ReadValue(parsed, *answer);
  return answer;
}

// The usual answer: read it, run its Init, hand it on.
template <class TAnswer>
HttpQuaroManager::Callback ReadInto(typename Info<TAnswer>::AnswerCallback callback, std::string path) {
  // The closure owns both the callback and the path, because the answer arrives after Request has
  // returned.
  return [callback = std::move(callback), path = std::move(path)](const std::optional<std::string>& text,
                                                                   const std::optional<std::vector<uint8_t>>&) {
    std::shared_ptr<TAnswer> answer = ReadAnswer<TAnswer>(text, path);
    // Runs before the callback, so the caller never sees an answer whose Init is still to come.
    if (answer) answer->Init();
    if (callback) callback(std::move(answer));
  };
}

// A static inside a function is built on first use, so it does not depend on the order in which
// the files' globals are set up.
std::optional<ConfigQuaroS2CData>& ConfigCache() {
  static std::optional<ConfigQuaroS2CData> cache;
  return cache;
}

// Tests start every case from a fresh process state.
void ResetStatics() {
  ConfigCache().reset();
  MergeRewardGetQuaroInfo::ActType = 0;
}

// Its constructor does the work: the one global object below registers the reset during static
// initialisation, before any test can ask for it.
struct RegisterReset {
  RegisterReset() { runtime::SingletonRegistry::Register(&ResetStatics); }
};
const RegisterReset g_registerReset;

}  // namespace

// The template body lives here and not in the header, so only descriptors defined in this file can
// use it. Body needs the fields app_uuid and prd_code; both are overwritten on the copy, whatever
// the caller put there.
template <class Body>
void InfoBase::Request(const Body* obj, HttpQuaroManager::Callback callback) const {
  Body body = obj ? *obj : Body{};
  const UserData* record = Record();
  body.app_uuid = record ? record->UUId : std::nullopt;
  // The link is a replaceable function: while it is not set, prd_code goes out as none instead of
  // failing the request.
  const auto& getVersion = RequestQuaroManager::Instance().Links.GetVersionCode;
  body.prd_code = getVersion ? std::optional<std::string>(getVersion()) : std::nullopt;
  HttpQuaroManager& http = HttpQuaroManager::Instance();
  // The body becomes text at this point, so the local copy may go when the call returns, and later
  // changes to the record do not reach this request.
  http.RequestServerData(http.BaseUrl() + Url(), WireBody::Text(body), std::move(callback), "POST",
                         HttpQuaroManager::MaxRequestCount);
}

void RegisterQuaroInfo::Request(AnswerCallback callback) {
  // Body has to be named, as nullptr gives the compiler nothing to deduce it from. InfoBase:: is
  // needed because the descriptor's own Request hides the base's.
  InfoBase::Request<QuaroC2SBase>(nullptr, ReadInto<Answer>(std::move(callback), Url()));
}

void ClearQuaroInfo::Request(AnswerCallback callback) {
  ClearQuaroQuaroC2S body;
  body.country = Area();
  InfoBase::Request(&body, ReadInto<Answer>(std::move(callback), Url()));
}

void GoldRewardQuaroInfo::Request(AnswerCallback callback) {
  InfoBase::Request<QuaroC2SBase>(nullptr, ReadInto<Answer>(std::move(callback), Url()));
}

void GoldGetQuaroInfo::Request(AnswerCallback callback) {
  GoldGetQuaroQuaroC2S body;
  // Without a record the request still goes out, with the body's defaults. With a record but no
  // account details, only the level is filled in.
  if (const UserData* record = Record()) {
    body.req_val = record->GameLevel;
    if (record->UserQuaroInfo) {
      const UserQuaroInfo& account = *record->UserQuaroInfo;
      body.getChannel = account.ChannelType;
      body.userName = Given(account.UserName);
      body.userEmail = Given(account.UserEmail);
      body.cellPhoneNumber = Given(account.PhoneNumber);
      body.extInfo = Given(account.ExtInfo);
    }
  }
  InfoBase::Request(&body, ReadInto<Answer>(std::move(callback), Url()));
}

void LuckyDrawQuaroInfo::Request(AnswerCallback callback) {
  LuckyDrawQuaroQuaroC2SData body;
  if (const UserData* record = Record()) body.rdmCount = record->LuckyDrawCount;
  InfoBase::Request(&body, ReadInto<Answer>(std::move(callback), Url()));
}

void MergeRewardQuaroInfo::Request(AnswerCallback callback) {
  InfoBase::Request<QuaroC2SBase>(nullptr, ReadInto<Answer>(std::move(callback), Url()));
}

void MergeRewardGetQuaroInfo::Request(AnswerCallback callback) {
  MergeRewardGetQuaroQuaroC2SData body;
  // Copied when the request is made, so a later change does not affect it. Nothing resets ActType
  // after a claim: a caller that does not set it sends the previous claim's value.
  body.act_type = ActType;
  InfoBase::Request(&body, ReadInto<Answer>(std::move(callback), Url()));
}

void MergeRewardGetQuaroInfo1::Request(AnswerCallback callback) {
  InfoBase::Request<QuaroC2SBase>(nullptr, ReadInto<Answer>(std::move(callback), Url()));
}

void NewPeopleRewardGetQuaroInfo::Request(AnswerCallback callback) {
  InfoBase::Request<QuaroC2SBase>(nullptr, ReadInto<Answer>(std::move(callback), Url()));
}

void UploadCar2048Info::Request(AnswerCallback callback) {
  InfoBase::Request<QuaroC2SBase>(nullptr, ReadInto<Answer>(std::move(callback), Url()));
}

void ConfigQuaroInfo::Request(AnswerCallback callback) {
  if (ConfigCache()) {
    // The callback runs inside this call, before Request returns, unlike on the network path. It
    // gets a copy, so changing it leaves the kept configuration alone.
    if (callback) callback(std::make_shared<ConfigQuaroS2CData>(*ConfigCache()));
    return;
  }
  ConfigQuaroQuaroC2S body;
  body.country = Area();
  const std::string path = Url();
  InfoBase::Request(&body, [callback = std::move(callback), path](const std::optional<std::string>& text,
                                                                   const std::optional<std::vector<uint8_t>>&) {
    // A failed read leaves the cache empty, and the next request asks the server again. If two
    // requests are under way and A arrives before B, A is kept, yet the second caller still
    // receives B.
    std::shared_ptr<ConfigQuaroS2CData> answer = ReadAnswer<ConfigQuaroS2CData>(text, path);
    // Requests that were already on their way when the first answer came keep the first one.
    if (answer && !ConfigCache()) ConfigCache() = *answer;
    if (callback) callback(std::move(answer));
  });
}

bool ConfigQuaroInfo::HasCache() { return ConfigCache().has_value(); }

void ConfigQuaroInfo::ClearCache() { ConfigCache().reset(); }
