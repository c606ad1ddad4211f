#pragma once
// The server's eleven operations, one row each: the path, the body the request sends and the
// answer it is read into. A body is built from the player's record when its request goes out;
// every body carries the player's id and the build's version code, and an empty text goes out as
// null (the server reads both as "not given"). ServerCall.h makes the exchanges.
#include <optional>
#include <string>
#include <string_view>

#include "game/net/S2CRecords.h"
#include "game/records/ConfigQuaroS2CData.h"
#include "protocol/Protocol.h"

// TArgs: what the caller gives the body beyond the record (the merge claim's kind).
template <class TAnswer, class... TArgs>
struct ServerOperation {
  using Answer = TAnswer;
  protocol::Operation op;
  std::string (*body)(TArgs...);  // the body text on the wire

  // Appended to the base URL.
  constexpr std::string_view Path() const { return protocol::PathOf(op); }
};

// The bodies beyond the common two fields.
namespace ServerBody {
std::string Plain();       // only the common fields
std::string Clear();       // the area text
std::string Config();      // the area text
std::string Withdraw();    // the board level and the account details the player entered
std::string LuckyDraw();   // the free spins taken
std::string MergeClaim(int actType);  // the claim's kind (MergeClaimKind)
}  // namespace ServerBody

namespace ServerOperations {
using Op = protocol::Operation;
//                                                                    path                  body
inline constexpr ServerOperation<RegisterS2C> kUserRegister{Op::Logon, &ServerBody::Plain};
inline constexpr ServerOperation<ClearQuaroS2C> kUserClear{Op::InitData, &ServerBody::Clear};
// The whole answer body is the configuration.
inline constexpr ServerOperation<ConfigQuaroS2CData> kUserConfig{Op::Config, &ServerBody::Config};
inline constexpr ServerOperation<GoldRewardQuaroS2C> kGoldRewardInfo{Op::TierList, &ServerBody::Plain};
inline constexpr ServerOperation<GoldGetQuaroS2C> kGoldQuaroGet{Op::Withdraw, &ServerBody::Withdraw};
inline constexpr ServerOperation<LuckyDrawQuaroS2C> kLuckyQuaroDraw{Op::LuckyDraw, &ServerBody::LuckyDraw};
inline constexpr ServerOperation<MergeRewardQuaroS2C> kMergeReward{Op::MergeOffer, &ServerBody::Plain};
inline constexpr ServerOperation<MergeRewardGetQuaroS2C, int> kMergeRewardGet{Op::MergeClaim, &ServerBody::MergeClaim};
inline constexpr ServerOperation<MergeRewardGetQuaroS2C> kMergeRewardGet1{Op::MergeDirect, &ServerBody::Plain};
inline constexpr ServerOperation<NewPeopleRewardGetS2C> kNewPeopleReward{Op::NewPlayerReward, &ServerBody::Plain};
inline constexpr ServerOperation<UploadQuaroS2C> kUploadCar2048{Op::Car2048, &ServerBody::Plain};
}  // namespace ServerOperations

// The merge-reward claim's kind, sent as its act type.
enum class MergeClaimKind : int { Plain = 0, AfterVideo = 1 };

// The configuration: the first answer read is kept for the rest of the process, and later
// requests get it at once without asking the server.
namespace ConfigCache {
const std::optional<ConfigQuaroS2CData>& Get();
// Keeps `config` unless one is kept already: requests that were on their way when the first
// answer came keep the first one.
void Keep(const ConfigQuaroS2CData& config);
bool Has();
// Forgets the kept configuration (a game context that ends takes it along).
void Clear();
}  // namespace ConfigCache
