#include "server/SqlPlayerOps.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace server::sql {
namespace {

constexpr const char* kPlayerColumns =
    "uuid, sign_count, prdt_code, prd_code, country, created_ms, balance_cents, login_days, last_day, "
    "first_day, merges, merges_today, merge_day, cars2048, cars2048_today, cars2048_day, draw_count, "
    "last_draw_amount, last_draw_balance, new_player_claimed";

// The same columns one by one, in the same order as PlayerValues.
constexpr std::array<const char*, 20> kPlayerColumnNames = {
    "uuid",         "sign_count",     "prdt_code",    "prd_code",          "country",
    "created_ms",   "balance_cents",  "login_days",   "last_day",          "first_day",
    "merges",       "merges_today",   "merge_day",    "cars2048",          "cars2048_today",
    "cars2048_day", "draw_count",     "last_draw_amount", "last_draw_balance", "new_player_claimed"};
using PlayerValueList = std::array<SqlValue, kPlayerColumnNames.size()>;

std::int32_t I32(const SqlCell& cell) { return static_cast<std::int32_t>(AsInt(cell)); }

PlayerRow ReadPlayer(const SqlRows::Row& r) {
  PlayerRow p;
  p.uuid = AsText(r[0]);
  p.signCount = AsText(r[1]);
  p.prdtCode = AsText(r[2]);
  p.prdCode = AsText(r[3]);
  p.country = AsText(r[4]);
  p.createdMs = AsInt(r[5]);
  p.balance = AsInt(r[6]);
  p.loginDays = I32(r[7]);
  p.lastDay = I32(r[8]);
  p.firstDay = I32(r[9]);
  p.merges = I32(r[10]);
  p.mergesToday = I32(r[11]);
  p.mergeDay = I32(r[12]);
  p.cars2048 = I32(r[13]);
  p.cars2048Today = I32(r[14]);
  p.cars2048Day = I32(r[15]);
  p.drawCount = I32(r[16]);
  p.lastDrawAmount = AsInt(r[17]);
  p.lastDrawBalance = AsInt(r[18]);
  p.newPlayerClaimed = AsInt(r[19]) != 0;
  return p;
}

PlayerValueList PlayerValues(const PlayerRow& p) {
  return {p.uuid,         p.signCount,     p.prdtCode,    p.prdCode,
          p.country,      p.createdMs,     p.balance,     std::int64_t{p.loginDays},
          std::int64_t{p.lastDay},  std::int64_t{p.firstDay},  std::int64_t{p.merges},
          std::int64_t{p.mergesToday}, std::int64_t{p.mergeDay}, std::int64_t{p.cars2048},
          std::int64_t{p.cars2048Today}, std::int64_t{p.cars2048Day}, std::int64_t{p.drawCount},
          p.lastDrawAmount, p.lastDrawBalance, std::int64_t{p.newPlayerClaimed ? 1 : 0}};
}

const std::string& InsertPlayerSql() {
  static const std::string sql = std::string("INSERT INTO players (") + kPlayerColumns +
                                 ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, "
                                 "$16, $17, $18, $19, $20)";
  return sql;
}

const std::string& SelectPlayerSql(bool forUpdate) {
  static const std::string plain = std::string("SELECT ") + kPlayerColumns + " FROM players WHERE uuid = $1";
  static const std::string locked = plain + " FOR UPDATE";
  return forUpdate ? locked : plain;
}

// "UPDATE players SET a = $2, b = $3 … WHERE uuid = $1" for the columns set in `changed`. A
// credit changes a handful of columns; writing only those keeps the statement short. Each
// thread keeps its own texts, so the PostgreSQL workers share nothing.
const std::string& UpdatePlayerSql(std::uint32_t changed) {
  thread_local std::unordered_map<std::uint32_t, std::string> texts;
  std::string& sql = texts[changed];
  if (sql.empty()) {
    sql = "UPDATE players SET ";
    int next = 2;
    for (std::size_t i = 1; i < kPlayerColumnNames.size(); ++i) {
      if ((changed & (1u << i)) == 0) continue;
      if (next > 2) sql += ", ";
      sql += kPlayerColumnNames[i];
      sql += " = $" + std::to_string(next++);
    }
    sql += " WHERE uuid = $1";
  }
  return sql;
}

void WritePlayerChanges(SqlConnection& conn, const PlayerRow& before, const PlayerRow& after) {
  const PlayerValueList was = PlayerValues(before);
  const PlayerValueList now = PlayerValues(after);
  PlayerValueList params;
  params[0] = was[0];  // the key never changes
  std::size_t count = 1;
  std::uint32_t changed = 0;
  for (std::size_t i = 1; i < now.size(); ++i) {
    if (now[i] == was[i]) continue;
    changed |= 1u << i;
    params[count++] = now[i];
  }
  if (changed != 0) conn.Query(UpdatePlayerSql(changed), std::span<const SqlValue>(params.data(), count));
}

class SqlPlayerTx final : public PlayerTx {
 public:
  SqlPlayerTx(SqlConnection& conn, PlayerRow row, std::int64_t nowMs)
      : _conn(conn), _row(std::move(row)), _nowMs(nowMs) {}

  PlayerRow& Player() override { return _row; }

  void Post(std::string_view kind, Cents amount, std::string_view ref) override {
    const Cents after = _row.balance + amount;
    if (after < 0) throw StoreError("a debit would make the balance negative");
    _row.balance = after;
    _conn.Query(
        "INSERT INTO ledger (player_uuid, kind, amount_cents, balance_cents, ref, created_ms) "
        "VALUES ($1, $2, $3, $4, $5, $6)",
        {_row.uuid, kind, amount, after, ref, _nowMs});
  }

  std::optional<OfferRow> LatestOffer() override {
    const auto rows = _conn.Query(
        "SELECT id, amount_cents, state, paid_cents, balance_cents, act_type FROM offers "
        "WHERE player_uuid = $1 ORDER BY id DESC LIMIT 1",
        {_row.uuid});
    if (rows.empty()) return std::nullopt;
    const auto& r = rows[0];
    OfferRow offer;
    offer.id = AsInt(r[0]);
    offer.amount = AsInt(r[1]);
    offer.state = static_cast<OfferState>(AsInt(r[2]));
    offer.paid = AsInt(r[3]);
    offer.balanceAfter = AsInt(r[4]);
    offer.actType = static_cast<std::int32_t>(AsInt(r[5]));
    return offer;
  }

  std::int64_t OpenOffer(Cents amount) override {
    ExpireOffers();
    const auto rows = _conn.Query(
        "INSERT INTO offers (player_uuid, amount_cents, state, paid_cents, balance_cents, act_type, created_ms, "
        "claimed_ms) VALUES ($1, $2, 0, 0, 0, 0, $3, 0) RETURNING id",
        {_row.uuid, amount, _nowMs});
    if (rows.empty()) throw StoreError("no id for the new offer");
    return AsInt(rows[0][0]);
  }

  void ExpireOffers() override {
    _conn.Query("UPDATE offers SET state = 2 WHERE player_uuid = $1 AND state = 0", {_row.uuid});
  }

  void UpdateOffer(const OfferRow& offer) override {
    _conn.Query(
        "UPDATE offers SET state = $3, paid_cents = $4, balance_cents = $5, act_type = $6, claimed_ms = $7 "
        "WHERE id = $1 AND player_uuid = $2",
        {offer.id, _row.uuid, static_cast<std::int64_t>(offer.state), offer.paid, offer.balanceAfter,
         std::int64_t{offer.actType}, _nowMs});
  }

  std::int32_t CountPayouts(std::string_view tierKind, std::int32_t tierIndex) override {
    const auto rows = _conn.Query(
        "SELECT COUNT(*) FROM payouts WHERE player_uuid = $1 AND tier_kind = $2 AND tier_index = $3",
        {_row.uuid, tierKind, std::int64_t{tierIndex}});
    return rows.empty() ? 0 : static_cast<std::int32_t>(AsInt(rows[0][0]));
  }

  std::int64_t AddPayout(const PayoutRow& p) override {
    const auto rows = _conn.Query(
        "INSERT INTO payouts (player_uuid, amount_cents, tier_kind, tier_index, target, channel, reported_level, "
        "details, state, created_ms, paid_ms) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 'pending', $9, 0) RETURNING id",
        {_row.uuid, p.amount, p.tierKind, std::int64_t{p.tierIndex}, p.target, std::int64_t{p.channel},
         std::int64_t{p.reportedLevel}, p.sealedDetails, _nowMs});
    if (rows.empty()) throw StoreError("no id for the new payout");
    return AsInt(rows[0][0]);
  }

 private:
  SqlConnection& _conn;
  PlayerRow _row;
  std::int64_t _nowMs;
};

}  // namespace

void InsertPlayer(SqlConnection& conn, const PlayerRow& row) {
  const PlayerValueList values = PlayerValues(row);
  conn.Query(InsertPlayerSql(), std::span<const SqlValue>(values));
}

bool RunOnPlayer(SqlConnection& conn, const std::string& uuid, std::int64_t nowMs,
                 const std::function<void(PlayerTx&)>& work) {
  const bool lock = conn.Dialect() == SqlDialect::Postgres;  // SQLite already holds the write lock
  const auto rows = conn.Query(SelectPlayerSql(lock), {uuid});
  if (rows.empty()) return false;
  SqlPlayerTx tx(conn, ReadPlayer(rows[0]), nowMs);
  const PlayerRow before = tx.Player();
  work(tx);
  WritePlayerChanges(conn, before, tx.Player());
  return true;
}

std::vector<PayoutRow> PendingPayouts(SqlConnection& conn) {
  const auto rows = conn.Query(
      "SELECT id, player_uuid, amount_cents, tier_kind, tier_index, target, channel, reported_level, details, "
      "state, created_ms FROM payouts WHERE state = 'pending' ORDER BY id",
      {});
  std::vector<PayoutRow> out;
  for (const auto& r : rows) {
    PayoutRow p;
    p.id = AsInt(r[0]);
    p.playerUuid = AsText(r[1]);
    p.amount = AsInt(r[2]);
    p.tierKind = AsText(r[3]);
    p.tierIndex = I32(r[4]);
    p.target = AsText(r[5]);
    p.channel = I32(r[6]);
    p.reportedLevel = I32(r[7]);
    p.sealedDetails = AsText(r[8]);
    p.state = AsText(r[9]);
    p.createdMs = AsInt(r[10]);
    out.push_back(std::move(p));
  }
  return out;
}

bool MarkPayoutPaid(SqlConnection& conn, std::int64_t id, std::int64_t nowMs) {
  const auto rows = conn.Query(
      "UPDATE payouts SET state = 'paid', paid_ms = $2 WHERE id = $1 AND state = 'pending' RETURNING id",
      {id, nowMs});
  return !rows.empty();
}

std::vector<LedgerRow> Ledger(SqlConnection& conn, const std::string& uuid) {
  const auto rows = conn.Query(
      "SELECT id, kind, amount_cents, balance_cents, ref FROM ledger WHERE player_uuid = $1 ORDER BY id", {uuid});
  std::vector<LedgerRow> out;
  for (const auto& r : rows) out.push_back(LedgerRow{AsInt(r[0]), AsText(r[1]), AsInt(r[2]), AsInt(r[3]), AsText(r[4])});
  return out;
}

}  // namespace server::sql
