#include "game/net/ServerOperations.h"

#include "game/net/C2SRecordsJson.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/WireBody.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Application.h"

namespace {

// An empty text is sent as null: the server reads both as "not given".
std::optional<std::string> Given(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

const UserData* Record() {
  if (!UserQuaroManager::HasInstance()) return nullptr;
  return UserQuaroManager::Instance().Record();
}

std::optional<std::string> Area() {
  if (!UserQuaroManager::HasInstance()) return std::nullopt;
  return Given(UserQuaroManager::Instance().Area);
}

// The common fields, then the body as the server reads it.
template <class Body>
std::string Text(Body body) {
  const UserData* record = Record();
  // Without a record or an id the request still goes out, with no id in it. Text sets the common
  // fields itself, so a ServerBody function need not, and a value it put there would be
  // overwritten.
  body.app_uuid = record ? record->UUId : std::nullopt;
  const auto& getVersion = RequestQuaroManager::Instance().Links.GetVersionCode;
  body.prd_code = getVersion ? std::optional<std::string>(getVersion()) : std::nullopt;
  return WireBody::Text(body);
}

std::optional<ConfigQuaroS2CData>& Cache() {
  // Built on first use, so it does not depend on the order in which static objects of different
  // files are initialised.
  static std::optional<ConfigQuaroS2CData> cache;
  return cache;
}

// Tests start every case from a fresh process state.
void ResetStatics() {
  Cache().reset();
}

struct RegisterReset {
  RegisterReset() { runtime::SingletonRegistry::Register(&ResetStatics); }
};
// Its constructor does the work during static initialisation; the object itself is not used
// afterwards.
const RegisterReset g_registerReset;

}  // namespace

namespace ServerBody {

std::string Plain() { return Text(QuaroC2SBase{}); }

std::string Clear() {
  ClearQuaroQuaroC2S body;
  body.country = Area();
  return Text(body);
}

std::string Config() {
  ConfigQuaroQuaroC2S body;
  body.country = Area();
  return Text(body);
}

std::string Withdraw() {
  GoldGetQuaroQuaroC2S body;
  // Without a record the body keeps its defaults and is sent all the same.
  if (const UserData* record = Record()) {
    // A withdrawal tier's level is the player level, the one the withdrawal screen shows.
    body.req_val = record->Level;
    if (record->UserQuaroInfo) {
      const UserQuaroInfo& account = *record->UserQuaroInfo;
      body.getChannel = account.ChannelType;
      body.userName = Given(account.UserName);
      body.userEmail = Given(account.UserEmail);
      body.cellPhoneNumber = Given(account.PhoneNumber);
      body.extInfo = Given(account.ExtInfo);
    }
  }
  return Text(body);
}

std::string LuckyDraw() {
  LuckyDrawQuaroQuaroC2SData body;
  if (const UserData* record = Record()) body.rdmCount = record->LuckyDrawCount;
  return Text(body);
}

std::string MergeClaim(int actType) {
  MergeRewardGetQuaroQuaroC2SData body;
  body.act_type = actType;
  return Text(body);
}

}  // namespace ServerBody

namespace ConfigCache {

// The reference is to the cache itself, so Clear also empties what an earlier caller still refers
// to.
const std::optional<ConfigQuaroS2CData>& Get() { return Cache(); }

void Keep(const ConfigQuaroS2CData& config) {
  if (!Cache()) Cache() = config;
}

bool Has() { return Cache().has_value(); }

void Clear() { Cache().reset(); }

}  // namespace ConfigCache
