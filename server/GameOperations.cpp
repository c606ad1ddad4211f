// The operations' work on the player's row, each in its request's store transaction: what a
// request changes, what it is answered, and the claim checks that bound it.
#include <algorithm>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "server/GameServiceContext.h"
#include "server/SqlPlayerOps.h"

namespace server {
namespace {

using wire::Operation;
namespace code = wire::code;
namespace withdrawal = wire::withdrawal;

constexpr std::size_t kMaxCountry = 32;
constexpr std::int32_t kChannels = 3;  // the most payment channels any country offers

}  // namespace

std::string Trimmed(const std::optional<std::string>& text) {
  if (!text) return {};
  const auto first = text->find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text->find_last_not_of(" \t\r\n");
  return text->substr(first, last - first + 1);
}

void GameService::Apply(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  // A login day is a calendar day with at least one request.
  if (ctx.today > p.lastDay) {
    ++p.loginDays;
    p.lastDay = ctx.today;
  }
  if (ctx.body.country && (ctx.op == Operation::InitData || ctx.op == Operation::Config))
    p.country = ctx.body.country->substr(0, kMaxCountry);
  switch (ctx.op) {
    case Operation::InitData: return Reset(ctx, tx);
    case Operation::Config: ctx.payload = ConfigAnswer{}; return;
    case Operation::TierList: return TierList(ctx, tx);
    case Operation::Withdraw: return Withdraw(ctx, tx);
    case Operation::LuckyDraw: return LuckyDraw(ctx, tx);
    case Operation::MergeOffer: return MergeOffer(ctx, tx);
    case Operation::MergeClaim: return MergeClaim(ctx, tx);
    case Operation::MergeDirect: return MergeDirect(ctx, tx);
    case Operation::NewPlayerReward: return NewPlayerReward(ctx, tx);
    case Operation::Car2048: return Car2048(ctx, tx);
    case Operation::Logon: return;  // handled before any transaction
  }
}

namespace {
// The claim checks: what the merges the server counted can have earned. Each also keeps how near
// the player came to its bound (in hundredths of the bound's unit), for the operator.
constexpr std::int64_t kFirstSpinPoints = 150;  // a new record's lucky-draw score
constexpr std::int64_t kPointsPerSpin = 400;

std::int32_t Hundredths(std::int64_t needed, std::int32_t merges) {
  const std::int64_t per = merges <= 0 ? std::int64_t{1} << 30 : (needed * 100 + merges - 1) / merges;
  return static_cast<std::int32_t>(std::min<std::int64_t>(per, std::int64_t{1} << 30));
}

std::int64_t SpinsEarned(const ClaimLimits& c, std::int32_t merges) {
  return (kFirstSpinPoints + std::int64_t{c.spinPointsPerMerge} * merges) / kPointsPerSpin;
}

bool SpinEarned(const ClaimLimits& c, PlayerRow& p, std::int32_t spin) {
  const std::int64_t points = std::max<std::int64_t>(0, kPointsPerSpin * spin - kFirstSpinPoints);
  p.peakSpinNeed = std::max(p.peakSpinNeed, Hundredths(points, p.merges));
  return c.spinPointsPerMerge == 0 || spin <= SpinsEarned(c, p.merges);
}

bool LevelEarned(const ClaimLimits& c, PlayerRow& p, std::int32_t level) {
  const std::int64_t exp = ExperienceFor(c, level);
  p.peakExpNeed = std::max(p.peakExpNeed, Hundredths(exp, p.merges));
  return c.expPerMerge == 0 || exp <= std::int64_t{c.expPerMerge} * p.merges;
}

void CountCash(PlayerRow& p, Cents amount) {
  p.cashToday += amount;
  p.peakCashDay = std::max(p.peakCashDay, p.cashToday);
}

}  // namespace

void GameService::Reset(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  // The ledger keeps every entry; the reset is one more entry that takes the balance to zero.
  // Pending payouts stay: that money is owed to the player. The new-player reward stays spent.
  if (p.balance > 0) tx.Post("reset", -p.balance, "");
  tx.ExpireOffers();
  p.loginDays = 1;
  p.lastDay = ctx.today;
  p.merges = 0;
  p.mergesToday = 0;
  p.mergeDay = ctx.today;
  p.cars2048 = 0;
  p.cars2048Today = 0;
  p.cars2048Day = ctx.today;
  p.drawCount = 0;
  p.lastDrawAmount = 0;
  p.lastDrawBalance = 0;
  p.mergesAtCar2048 = 0;
  p.wheelCars2048 = 0;
  ctx.payload = std::string("0");
}

void GameService::TierList(Context& ctx, PlayerTx& tx) {
  const PlayerRow& p = tx.Player();
  wire::GoldRewardS2CData data;
  data.lvCount = static_cast<std::int32_t>(_economy.cashTiers.size());
  data.spTodAct = p.cars2048Day == ctx.today ? p.cars2048Today : 0;
  data.tdyGates = p.mergeDay == ctx.today ? p.mergesToday : 0;
  data.daysCount = ctx.today - p.firstDay + 1;
  data.nowDays = p.loginDays;
  data.spAllAct = p.cars2048;
  data.nowBal = FormatMoney(p.balance);
  for (std::size_t i = 0; i < _economy.cashTiers.size(); ++i) {
    const CashTier& t = _economy.cashTiers[i];
    const auto index = static_cast<std::int32_t>(i);
    if (p.balance >= t.minBalance) data.nowLvl = index + 1;
    data.comList.push_back(wire::ComList{index, t.target, FormatMoney(t.minBalance), t.loginDays,
                                         tx.CountPayouts("cash", index), t.tag, t.level});
  }
  for (std::size_t i = 0; i < _economy.carTiers.size(); ++i) {
    const CarTier& t = _economy.carTiers[i];
    const auto index = static_cast<std::int32_t>(i);
    data.spgList.push_back(wire::SpgList{index, t.target, FormatMoney(t.shownBalance), t.cars2048,
                                         tx.CountPayouts("car", index), t.level});
  }
  ctx.payload = std::move(data);
}

void GameService::Withdraw(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  const wire::RequestBody& b = ctx.body;
  auto refuse = [&](std::string_view reason, std::string message, std::string_view resCode = code::kWithdrawRefused) {
    ctx.base.resCode = std::string(resCode);
    ctx.base.resMsg = std::move(message);
    // Never withdrawal::kAccepted: the game takes it as a withdrawal made whatever the result code.
    ctx.payload = std::string(reason);
  };

  const std::string name = Trimmed(b.userName);
  const std::string email = Trimmed(b.userEmail);
  const std::string phone = Trimmed(b.cellPhoneNumber);
  const std::string ext = Trimmed(b.extInfo);
  const std::int32_t channel = b.getChannel.value_or(-1);
  // The same lengths the game's account entry asks for.
  const bool hasContact = phone.size() >= 5 || email.size() >= 6 || ext.size() > 4;
  if (!hasContact || channel < 0 || channel >= kChannels)
    return refuse(withdrawal::kNoAccountDetails, "payment account details are missing");

  // A tier's level is the player level: the game reports it in `req-val` (the same level its
  // withdrawal screen measures the tier against); the server keeps no record of levels.
  const std::int32_t playerLevel = b.reqVal.value_or(0);
  if (!LevelEarned(_economy.claims, p, playerLevel)) {
    ++p.refusedLevels;
    ctx.refused = Context::Refused::Level;
    return refuse(protocol::withdrawal::kLevelTooLow, "the level reported is beyond what the merges counted give");
  }
  const Cents balance = p.balance;
  const std::int64_t ageMs = ctx.nowMs - p.createdMs;
  auto oldEnough = [&](std::int32_t hours) { return ageMs >= static_cast<std::int64_t>(hours) * 3600000; };
  if (balance <= 0 || balance < _economy.minPayout)
    return refuse(withdrawal::kBalanceTooLow, "the balance is below the smallest withdrawal of " + FormatMoney(_economy.minPayout));

  struct Choice {
    const char* kind;
    std::int32_t index;
    std::string target;
  };
  std::optional<Choice> chosen;
  for (std::size_t i = 0; i < _economy.cashTiers.size(); ++i) {
    const CashTier& t = _economy.cashTiers[i];
    const auto index = static_cast<std::int32_t>(i);
    if (balance >= t.minBalance && p.loginDays >= t.loginDays && oldEnough(t.minAccountHours) && playerLevel >= t.level &&
        (t.limit == 0 || tx.CountPayouts("cash", index) < t.limit))
      chosen = Choice{"cash", index, t.target};  // the last met tier is the best one
  }
  if (!chosen) {
    // A 2048-car payout spends its cars: the next one needs as many again, made since. Without
    // that, a tier with no limit would pay out the balance again and again for the same cars.
    std::int64_t spent = 0;
    for (std::size_t i = 0; i < _economy.carTiers.size(); ++i)
      spent += std::int64_t{tx.CountPayouts("car", static_cast<std::int32_t>(i))} * _economy.carTiers[i].cars2048;
    const std::int64_t unspent = std::int64_t{p.cars2048} - spent;
    for (std::size_t i = 0; i < _economy.carTiers.size(); ++i) {
      const CarTier& t = _economy.carTiers[i];
      const auto index = static_cast<std::int32_t>(i);
      if (unspent >= t.cars2048 && p.loginDays >= t.loginDays && oldEnough(t.minAccountHours) &&
          playerLevel >= t.level && (t.limit == 0 || tx.CountPayouts("car", index) < t.limit))
        chosen = Choice{"car", index, t.target};
    }
  }
  if (!chosen) {
    // Explain against the first cash tier, the one the withdrawal screen opens on.
    const CashTier& first = _economy.cashTiers.front();
    if (balance < first.minBalance) return refuse(withdrawal::kBalanceTooLow, "the balance is below " + FormatMoney(first.minBalance));
    if (p.loginDays < first.loginDays)
      return refuse(withdrawal::kTooFewLoginDays, "needs " + std::to_string(first.loginDays) + " login days");
    if (!oldEnough(first.minAccountHours))
      return refuse(withdrawal::kAccountTooNew, "the account must be " + std::to_string(first.minAccountHours) + " hours old",
                    code::kAccountTooNew);
    if (playerLevel < first.level) return refuse(withdrawal::kLevelTooLow, "needs player level " + std::to_string(first.level));
    return refuse(withdrawal::kTierUsedUp, "this withdrawal tier has been used up");
  }

  nlohmann::json details = {{"userName", name}, {"userEmail", email}, {"cellPhoneNumber", phone}, {"extInfo", ext}};
  PayoutRow payout;
  payout.playerUuid = p.uuid;
  payout.amount = balance;
  payout.tierKind = chosen->kind;
  payout.tierIndex = chosen->index;
  payout.target = chosen->target;
  payout.channel = channel;
  payout.reportedLevel = playerLevel;
  payout.sealedDetails =
      _sealer.Seal(details.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), p.uuid);
  const std::int64_t id = tx.AddPayout(payout);
  // The whole balance moves into the payout: the game shows it as withdrawn and sets it to 0.
  tx.Post("payout", -balance, "payout:" + std::to_string(id));
  ctx.payload = std::string(withdrawal::kAccepted);
}


bool GameService::CashFits(Context& ctx, PlayerRow& p, Cents amount) {
  if (p.cashDay != ctx.today) {
    p.cashDay = ctx.today;
    p.cashToday = 0;
  }
  const Cents cap = _economy.claims.cashPerDay;
  if (cap == 0 || p.cashToday + amount <= cap) return true;
  ++p.refusedCash;
  ctx.refused = Context::Refused::Cash;
  ctx.base.resCode = std::string(code::kCashDayLimit);
  ctx.base.resMsg = "no more cash is credited today";
  ctx.payload = std::monostate{};
  return false;
}

void GameService::LuckyDraw(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  const std::int32_t spin = *ctx.body.rdmCount;
  if (spin == p.drawCount) {
    // The answer to this spin was lost on the way: repeat it, pay nothing more.
    ctx.payload = DrawAnswer{p.lastDrawAmount, p.lastDrawBalance, spin};
    return;
  }
  if (spin < p.drawCount) {
    ctx.base.resCode = std::string(code::kDrawRefused);
    ctx.base.resMsg = "this spin has already been paid";
    ctx.payload = std::monostate{};
    return;
  }
  if (!SpinEarned(_economy.claims, p, spin)) {
    ++p.refusedSpins;
    ctx.refused = Context::Refused::Spin;
    ctx.base.resCode = std::string(code::kDrawRefused);
    ctx.base.resMsg = "this spin is more than the merges counted can have earned";
    ctx.payload = std::monostate{};
    return;
  }
  const Cents amount = PickAmount(_economy.luckyDraw, p.balance, _draws.Next(p, "luckyDraw", spin));
  if (!CashFits(ctx, p, amount)) return;
  tx.Post("luckyDraw", amount, "spin:" + std::to_string(spin));
  CountCash(p, amount);
  p.drawCount = spin;
  p.lastDrawAmount = amount;
  p.lastDrawBalance = p.balance;
  ctx.payload = DrawAnswer{amount, p.balance, spin};
}

namespace {
void CountMerge(PlayerRow& p, std::int32_t today) {
  if (p.mergeDay != today) {
    p.mergeDay = today;
    p.mergesToday = 0;
  }
  ++p.merges;
  ++p.mergesToday;
}
}  // namespace

void GameService::MergeOffer(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  CountMerge(p, ctx.today);
  const Cents amount = PickAmount(_economy.mergeOffer, p.balance, _draws.Next(p, "merge", p.merges));
  tx.OpenOffer(amount);
  ctx.payload = OfferAnswer{amount};
}

void GameService::MergeClaim(Context& ctx, PlayerTx& tx) {
  std::optional<OfferRow> offer = tx.LatestOffer();
  if (!offer || offer->state == OfferState::Expired) {
    ctx.base.resCode = std::string(code::kNoOffer);
    ctx.base.resMsg = "no merge reward is on offer";
    ctx.payload = std::monostate{};
    return;
  }
  if (offer->state == OfferState::Claimed) {
    // A claim is paid once; asking again gets the same answer.
    ctx.payload = PaidAnswer{offer->paid, offer->balanceAfter};
    return;
  }
  const std::int32_t actType = ctx.body.actType.value_or(0);
  const Cents paid = offer->amount * (actType == 1 ? _economy.offerAdMultiplier : 1);
  if (!CashFits(ctx, tx.Player(), paid)) return;  // the offer stays open
  tx.Post("mergeClaim", paid, "offer:" + std::to_string(offer->id));
  CountCash(tx.Player(), paid);
  offer->state = OfferState::Claimed;
  offer->paid = paid;
  offer->balanceAfter = tx.Player().balance;
  offer->actType = actType;
  tx.UpdateOffer(*offer);
  ctx.payload = PaidAnswer{paid, offer->balanceAfter};
}

void GameService::MergeDirect(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  CountMerge(p, ctx.today);
  const Cents amount = PickAmount(_economy.mergeDirect, p.balance, _draws.Next(p, "merge", p.merges));
  if (!CashFits(ctx, p, amount)) return;  // the merge still counts: it was made
  tx.Post("mergeDirect", amount, "");
  CountCash(p, amount);
  ctx.payload = PaidAnswer{amount, p.balance};
}

void GameService::NewPlayerReward(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  if (p.newPlayerClaimed) {
    ctx.base.resCode = std::string(code::kAlreadyClaimed);
    ctx.base.resMsg = "the new-player reward has been paid";
    ctx.payload = std::monostate{};
    return;
  }
  if (!CashFits(ctx, p, _economy.newPlayerReward)) return;
  p.newPlayerClaimed = true;
  tx.Post("newPlayer", _economy.newPlayerReward, "");
  CountCash(p, _economy.newPlayerReward);
  ctx.payload = PaidAnswer{_economy.newPlayerReward, p.balance};
}

void GameService::Car2048(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  if (p.cars2048Day != ctx.today) {
    p.cars2048Day = ctx.today;
    p.cars2048Today = 0;
  }
  // The count is the client's word; how often it may be given is the server's.
  const AbuseLimits& limits = _economy.limits;
  if (limits.car2048PerDay > 0 && p.cars2048Today >= limits.car2048PerDay) {
    ctx.base.resCode = std::string(code::kUploadDayLimit);
    ctx.base.resMsg = "no more 2048 cars are counted today";
    ctx.payload = wire::UploadQuaroS2CData{p.cars2048, p.cars2048Today};
    return;
  }
  // One car per interval over time, with a few allowed together: the stored time is when the next
  // car is due, and a report is refused while that lies more than (burst - 1) intervals ahead.
  const std::int64_t intervalMs = static_cast<std::int64_t>(limits.car2048MinIntervalSeconds) * 1000;
  if (intervalMs > 0) {
    const std::int64_t due = std::max(p.lastCar2048Ms, ctx.nowMs);
    const std::int64_t allowedAhead = static_cast<std::int64_t>(std::max(limits.car2048Burst, 1) - 1) * intervalMs;
    if (due - ctx.nowMs > allowedAhead) {
      ctx.base.resCode = std::string(code::kUploadTooSoon);
      ctx.base.resMsg = "a 2048 car cannot be built this soon after the last ones";
      ctx.payload = wire::UploadQuaroS2CData{p.cars2048, p.cars2048Today};
      return;
    }
  }
  // And whether the merges counted can have made it: enough since the last merged one, or else
  // a lucky-draw prize while the spins those merges allow have not all brought one.
  const ClaimLimits& claims = _economy.claims;
  const std::int32_t gap = p.merges - p.mergesAtCar2048;
  p.leastCar2048Gap = p.leastCar2048Gap < 0 ? gap : std::min(p.leastCar2048Gap, gap);
  if (claims.mergesPer2048 == 0 || gap >= claims.mergesPer2048) {
    p.mergesAtCar2048 = p.merges;
  } else if (claims.spinPointsPerMerge == 0 || p.wheelCars2048 < SpinsEarned(claims, p.merges)) {
    ++p.wheelCars2048;
  } else {
    ++p.refusedCars2048;
    ctx.refused = Context::Refused::Car2048;
    ctx.base.resCode = std::string(code::kUploadUnearned);
    ctx.base.resMsg = "the merges counted cannot have made this 2048 car";
    ctx.payload = wire::UploadQuaroS2CData{p.cars2048, p.cars2048Today};
    return;
  }
  if (intervalMs > 0)
    p.lastCar2048Ms = std::max(p.lastCar2048Ms, ctx.nowMs) + intervalMs;
  else
    p.lastCar2048Ms = ctx.nowMs;
  ++p.cars2048;
  ++p.cars2048Today;
  ctx.payload = wire::UploadQuaroS2CData{p.cars2048, p.cars2048Today};
}

}  // namespace server
