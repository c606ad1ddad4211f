#include "server/SqlPlayerOps.h"

namespace server::sql {
namespace {

constexpr const char* kPlayerColumns =
    "uuid, sign_count, prdt_code, prd_code, country, created_ms, balance_cents, login_days, last_day, "
    "first_day, merges, merges_today, merge_day, cars2048, cars2048_today, cars2048_day, draw_count, "
    "last_draw_amount, last_draw_balance, new_player_claimed";

std::int32_t I32(const std::optional<std::string>& cell) { return static_cast<std::int32_t>(AsInt(cell)); }

PlayerRow ReadPlayer(const SqlRow& r) {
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

std::vector<SqlValue> PlayerValues(const PlayerRow& p) {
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

const std::string kUpdatePlayer =
    "UPDATE players SET sign_count = $2, prdt_code = $3, prd_code = $4, country = $5, created_ms = $6, "
    "balance_cents = $7, login_days = $8, last_day = $9, first_day = $10, merges = $11, merges_today = $12, "
    "merge_day = $13, cars2048 = $14, cars2048_today = $15, cars2048_day = $16, draw_count = $17, "
    "last_draw_amount = $18, last_draw_balance = $19, new_player_claimed = $20 WHERE uuid = $1";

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

void InsertPlayer(SqlConnection& conn, const PlayerRow& row) { conn.Query(InsertPlayerSql(), PlayerValues(row)); }

bool RunOnPlayer(SqlConnection& conn, const std::string& uuid, std::int64_t nowMs,
                 const std::function<void(PlayerTx&)>& work) {
  const bool lock = conn.Dialect() == SqlDialect::Postgres;  // SQLite already holds the write lock
  const auto rows = conn.Query(SelectPlayerSql(lock), {uuid});
  if (rows.empty()) return false;
  const PlayerRow before = ReadPlayer(rows[0]);
  SqlPlayerTx tx(conn, before, nowMs);
  work(tx);
  if (!(tx.Player() == before)) {
    PlayerRow after = tx.Player();
    after.uuid = before.uuid;  // the key never changes
    conn.Query(kUpdatePlayer, PlayerValues(after));
  }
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
