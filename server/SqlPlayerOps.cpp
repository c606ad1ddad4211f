#include "server/SqlPlayerOps.h"

#include <utility>

#include <array>
#include <cstdint>
#include <unordered_map>

#include "server/Fnv.h"

namespace server::sql {
namespace {

// A player's columns, in the order of StoredValues. The last two are the store's own: the
// player's newest ledger entry and newest offer. Each ledger entry names the same player's
// previous one, so a player's history is a chain from the row, and neither the ledger nor the
// offers need an index by player: an entry is appended, never inserted in the middle of an
// index, which saves the disk a page per credit.
constexpr std::array<const char*, 36> kPlayerColumnNames = {
    "uuid",         "sign_count",     "prdt_code",    "prd_code",          "country",
    "created_ms",   "balance_cents",  "login_days",   "last_day",          "first_day",
    "merges",       "merges_today",   "merge_day",    "cars2048",          "cars2048_today",
    "cars2048_day", "draw_count",     "last_draw_amount", "last_draw_balance", "new_player_claimed",
    "last_car2048_ms", "last_ledger_id", "last_offer_id", "address_tag", "merges_at_car2048",
    "wheel_cars2048", "cash_day", "cash_today", "refused_spins", "refused_cars2048",
    "refused_levels", "refused_cash", "peak_spin_need", "peak_exp_need", "least_car2048_gap",
    "peak_cash_day"};
// The text columns among them; the rest are whole numbers.
constexpr bool IsTextColumn(std::size_t i) { return i < 5 || i == 23; }
using PlayerValueList = std::array<SqlValue, kPlayerColumnNames.size()>;

struct StoredPlayer {
  PlayerRow row;
  std::int64_t lastLedgerId = 0;
  std::int64_t lastOfferId = 0;
  std::int64_t rowid = 0;  // SQLite's own key of the row, when it was read with it; 0 otherwise
};

std::string ColumnList() {
  std::string list;
  for (const char* name : kPlayerColumnNames) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

std::int32_t I32(const SqlCell& cell) { return static_cast<std::int32_t>(AsInt(cell)); }

StoredPlayer ReadPlayer(const SqlRows::Row& r) {
  StoredPlayer stored;
  PlayerRow& p = stored.row;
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
  p.lastCar2048Ms = AsInt(r[20]);
  stored.lastLedgerId = AsInt(r[21]);
  stored.lastOfferId = AsInt(r[22]);
  p.addressTag = AsText(r[23]);
  p.mergesAtCar2048 = I32(r[24]);
  p.wheelCars2048 = I32(r[25]);
  p.cashDay = I32(r[26]);
  p.cashToday = AsInt(r[27]);
  p.refusedSpins = I32(r[28]);
  p.refusedCars2048 = I32(r[29]);
  p.refusedLevels = I32(r[30]);
  p.refusedCash = I32(r[31]);
  p.peakSpinNeed = I32(r[32]);
  p.peakExpNeed = I32(r[33]);
  p.leastCar2048Gap = I32(r[34]);
  p.peakCashDay = AsInt(r[35]);
  return stored;
}

// Views into `s`: it must outlive the values.
PlayerValueList StoredValues(const StoredPlayer& s) {
  const PlayerRow& p = s.row;
  return {p.uuid,         p.signCount,     p.prdtCode,    p.prdCode,
          p.country,      p.createdMs,     p.balance,     std::int64_t{p.loginDays},
          std::int64_t{p.lastDay},  std::int64_t{p.firstDay},  std::int64_t{p.merges},
          std::int64_t{p.mergesToday}, std::int64_t{p.mergeDay}, std::int64_t{p.cars2048},
          std::int64_t{p.cars2048Today}, std::int64_t{p.cars2048Day}, std::int64_t{p.drawCount},
          p.lastDrawAmount, p.lastDrawBalance, std::int64_t{p.newPlayerClaimed ? 1 : 0},
          p.lastCar2048Ms, s.lastLedgerId, s.lastOfferId, p.addressTag, std::int64_t{p.mergesAtCar2048},
          std::int64_t{p.wheelCars2048}, std::int64_t{p.cashDay}, p.cashToday, std::int64_t{p.refusedSpins},
          std::int64_t{p.refusedCars2048}, std::int64_t{p.refusedLevels}, std::int64_t{p.refusedCash},
          std::int64_t{p.peakSpinNeed}, std::int64_t{p.peakExpNeed}, std::int64_t{p.leastCar2048Gap},
          p.peakCashDay};
}

const std::string& InsertPlayerSql() {
  static const std::string sql = [] {
    std::string text = "INSERT INTO players (" + ColumnList() + ") VALUES (";
    for (std::size_t i = 1; i <= kPlayerColumnNames.size(); ++i) text += (i > 1 ? ", $" : "$") + std::to_string(i);
    return text + ")";
  }();
  return sql;
}

// With SQLite's rowid, so later changes find the row without searching the uuid index.
const std::string& SelectPlayerWithRowidSql() {
  static const std::string sql = "SELECT " + ColumnList() + ", rowid FROM players WHERE uuid = $1";
  return sql;
}

const std::string& SelectPlayerSql(bool forUpdate) {
  static const std::string plain = "SELECT " + ColumnList() + " FROM players WHERE uuid = $1";
  static const std::string locked = plain + " FOR UPDATE";
  return forUpdate ? locked : plain;
}

// PostgreSQL: the player's row, locked, with the id the next ledger entry may take, so the entry
// needs no answer from the database and goes with the commit. An id not taken is a gap. NOWAIT:
// when the connection may not wait for the lock (SqlConnection::WaitsForLocks).
const std::string& SelectPlayerWithLedgerIdSql(bool wait) {
  static const std::string sql =
      "SELECT " + ColumnList() + ", nextval('ledger_id_seq') FROM players WHERE uuid = $1 FOR UPDATE";
  static const std::string nowait = sql + " NOWAIT";
  return wait ? sql : nowait;
}

// "UPDATE players SET a = $2, b = $3 … WHERE uuid = $1" for the columns set in `changed`. A
// credit changes a handful of columns; writing only those keeps the statement short. Each
// thread keeps its own texts, so the PostgreSQL workers share nothing.
const std::string& UpdatePlayerSql(std::uint64_t changed, bool byRowid) {
  static_assert(kPlayerColumnNames.size() <= 64, "the changed columns are one bit each");
  thread_local std::unordered_map<std::uint64_t, std::string> texts[2];
  std::string& sql = texts[byRowid ? 1 : 0][changed];
  if (sql.empty()) {
    sql = "UPDATE players SET ";
    int next = 2;
    for (std::size_t i = 1; i < kPlayerColumnNames.size(); ++i) {
      if ((changed & (std::uint64_t{1} << i)) == 0) continue;
      if (next > 2) sql += ", ";
      sql += kPlayerColumnNames[i];
      sql += " = $" + std::to_string(next++);
    }
    sql += byRowid ? " WHERE rowid = $1" : " WHERE uuid = $1";
  }
  return sql;
}

// The row as read, as values to compare with: views into `r`, so nothing is copied.
PlayerValueList RowValues(const SqlRows::Row& r) {
  PlayerValueList values;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const SqlCell cell = r[i];
    if (!IsTextColumn(i))
      values[i] = AsInt(cell);
    else if (cell.kind == SqlCell::Kind::Text)
      values[i] = cell.text;
    else
      values[i] = nullptr;  // not text as expected: never equal, so the column is written
  }
  return values;
}

void WritePlayerChanges(SqlConnection& conn, const PlayerValueList& was, const StoredPlayer& after) {
  const PlayerValueList now = StoredValues(after);
  PlayerValueList params;
  // The key never changes.
  if (after.rowid != 0)
    params[0] = after.rowid;
  else
    params[0] = was[0];
  std::size_t count = 1;
  std::uint64_t changed = 0;
  for (std::size_t i = 1; i < now.size(); ++i) {
    if (now[i] == was[i]) continue;
    changed |= std::uint64_t{1} << i;
    params[count++] = now[i];
  }
  if (changed != 0)
    conn.Write(UpdatePlayerSql(changed, after.rowid != 0), std::span<const SqlValue>(params.data(), count));
}

class SqlPlayerTx final : public PlayerTx {
 public:
  SqlPlayerTx(SqlConnection& conn, StoredPlayer stored, std::int64_t nowMs, std::int64_t ledgerId = 0)
      : _conn(conn), _stored(std::move(stored)), _nowMs(nowMs), _ledgerId(ledgerId) {}

  PlayerRow& Player() override { return _stored.row; }
  const StoredPlayer& Stored() const { return _stored; }

  void Post(std::string_view kind, Cents amount, std::string_view ref) override {
    PlayerRow& row = _stored.row;
    const Cents after = row.balance + amount;
    if (after < 0) throw StoreError("a debit would make the balance negative");
    if (_ledgerId != 0) {
      // The id came with the player's row: nothing to wait for.
      _conn.Write(
          "INSERT INTO ledger (id, player_uuid, kind, amount_cents, balance_cents, ref, created_ms, prev_id) "
          "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
          {_ledgerId, row.uuid, kind, amount, after, ref, _nowMs, _stored.lastLedgerId});
      _stored.lastLedgerId = std::exchange(_ledgerId, 0);
      row.balance = after;
      return;
    }
    _stored.lastLedgerId = _conn.Insert(
        "INSERT INTO ledger (player_uuid, kind, amount_cents, balance_cents, ref, created_ms, prev_id) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7)",
        {row.uuid, kind, amount, after, ref, _nowMs, _stored.lastLedgerId});
    row.balance = after;
  }

  std::optional<OfferRow> LatestOffer() override {
    if (_stored.lastOfferId == 0) return std::nullopt;
    const auto rows = _conn.Query(
        "SELECT id, amount_cents, state, paid_cents, balance_cents, act_type FROM offers "
        "WHERE id = $1 AND player_uuid = $2",
        {_stored.lastOfferId, _stored.row.uuid});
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
    _stored.lastOfferId = _conn.Insert(
        "INSERT INTO offers (player_uuid, amount_cents, state, paid_cents, balance_cents, act_type, created_ms, "
        "claimed_ms) VALUES ($1, $2, 0, 0, 0, 0, $3, 0)",
        {_stored.row.uuid, amount, _nowMs});
    return _stored.lastOfferId;
  }

  // Only the newest offer can be open: opening one expires the one before.
  void ExpireOffers() override {
    if (_stored.lastOfferId == 0) return;
    // By the player too, like every statement of a request: past one primary it names the node.
    _conn.Write("UPDATE offers SET state = 2 WHERE id = $1 AND player_uuid = $2 AND state = 0",
                {_stored.lastOfferId, _stored.row.uuid});
  }

  void UpdateOffer(const OfferRow& offer) override {
    _conn.Write(
        "UPDATE offers SET state = $3, paid_cents = $4, balance_cents = $5, act_type = $6, claimed_ms = $7 "
        "WHERE id = $1 AND player_uuid = $2",
        {offer.id, _stored.row.uuid, static_cast<std::int64_t>(offer.state), offer.paid, offer.balanceAfter,
         std::int64_t{offer.actType}, _nowMs});
  }

  std::int32_t CountPayouts(std::string_view tierKind, std::int32_t tierIndex) override {
    const auto rows = _conn.Query(
        "SELECT COUNT(*) FROM payouts WHERE player_uuid = $1 AND tier_kind = $2 AND tier_index = $3",
        {_stored.row.uuid, tierKind, std::int64_t{tierIndex}});
    return rows.empty() ? 0 : static_cast<std::int32_t>(AsInt(rows[0][0]));
  }

  std::int64_t AddPayout(const PayoutRow& p) override {
    return _conn.Insert(
        "INSERT INTO payouts (player_uuid, amount_cents, tier_kind, tier_index, target, channel, reported_level, "
        "details, state, created_ms, paid_ms) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 'pending', $9, 0)",
        {_stored.row.uuid, p.amount, p.tierKind, std::int64_t{p.tierIndex}, p.target, std::int64_t{p.channel},
         std::int64_t{p.reportedLevel}, p.sealedDetails, _nowMs});
  }

 private:
  SqlConnection& _conn;
  StoredPlayer _stored;
  std::int64_t _nowMs;
  std::int64_t _ledgerId;  // an id kept for the next ledger entry; 0: ask the database
};

}  // namespace

void InsertPlayer(SqlConnection& conn, const PlayerRow& row) {
  const StoredPlayer stored{row, 0, 0};
  const PlayerValueList values = StoredValues(stored);
  conn.Query(InsertPlayerSql(), std::span<const SqlValue>(values));
}

namespace {
// The players the one writer of a SQLite file changed, as it left them. Bounded: past the limit
// it starts again empty.
struct KeptPlayers final : SqlConnection::KeptRows {
  static constexpr std::size_t kMost = 100000;
  std::unordered_map<std::string, StoredPlayer> rows;
};
}  // namespace

bool RunOnPlayer(SqlConnection& conn, const std::string& uuid, std::int64_t nowMs,
                 const std::function<void(PlayerTx&)>& work) {
  if (!conn.KeepsRows()) {
    const bool postgres = conn.Dialect() == SqlDialect::Postgres;  // SQLite already holds the write lock
    const auto rows =
        conn.Query(postgres ? SelectPlayerWithLedgerIdSql(conn.WaitsForLocks()) : SelectPlayerSql(false), {uuid});
    if (rows.empty()) return false;
    SqlPlayerTx tx(conn, ReadPlayer(rows[0]), nowMs, postgres ? AsInt(rows[0][kPlayerColumnNames.size()]) : 0);
    work(tx);
    WritePlayerChanges(conn, RowValues(rows[0]), tx.Stored());
    return true;
  }
  auto& kept = conn.Kept();
  if (!kept) kept = std::make_unique<KeptPlayers>();
  auto& players = static_cast<KeptPlayers&>(*kept).rows;
  auto it = players.find(uuid);
  if (it == players.end()) {
    const auto rows = conn.Query(SelectPlayerWithRowidSql(), {uuid});
    if (rows.empty()) return false;
    if (players.size() >= KeptPlayers::kMost) players.clear();
    StoredPlayer read = ReadPlayer(rows[0]);
    read.rowid = AsInt(rows[0][kPlayerColumnNames.size()]);
    it = players.emplace(uuid, std::move(read)).first;
  }
  StoredPlayer& before = it->second;
  try {
    SqlPlayerTx tx(conn, before, nowMs);
    work(tx);
    WritePlayerChanges(conn, StoredValues(before), tx.Stored());
    before = tx.Stored();
  } catch (...) {
    // What the failed work wrote is rolled back by the caller; the row is read afresh next time.
    players.erase(it);
    throw;
  }
  return true;
}

std::int64_t CountRegistration(SqlConnection& conn, std::string_view address, std::int64_t hour) {
  // One row per address and hour; servers sharing the database wait for each other on it.
  conn.Query(
      "INSERT INTO registrations (address, hour, n) VALUES ($1, $2, 1) "
      "ON CONFLICT (address, hour) DO UPDATE SET n = registrations.n + 1",
      {address, hour});
  const auto rows = conn.Query("SELECT n FROM registrations WHERE address = $1 AND hour = $2", {address, hour});
  const std::int64_t n = rows.empty() ? 0 : AsInt(rows[0][0]);
  // The first registration of an address in an hour clears out the hours that no longer count.
  if (n == 1) conn.Query("DELETE FROM registrations WHERE hour < $1", {hour - 1});
  return n;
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
  // Back along the player's chain from the newest entry.
  const auto rows = conn.Query(
      "WITH RECURSIVE chain(id) AS ("
      " SELECT last_ledger_id FROM players WHERE uuid = $1 AND last_ledger_id <> 0"
      " UNION ALL SELECT ledger.prev_id FROM ledger JOIN chain ON ledger.id = chain.id WHERE ledger.prev_id <> 0) "
      "SELECT ledger.id, kind, amount_cents, balance_cents, ref FROM ledger JOIN chain ON ledger.id = chain.id "
      "WHERE ledger.player_uuid = $1 ORDER BY ledger.id",
      {uuid});
  std::vector<LedgerRow> out;
  for (const auto& r : rows) out.push_back(LedgerRow{AsInt(r[0]), AsText(r[1]), AsInt(r[2]), AsInt(r[3]), AsText(r[4])});
  return out;
}

std::int64_t PlayerKeyTag(std::string_view player) {
  return static_cast<std::int64_t>(Fnv1a(player));
}

namespace {
// A success is kept as empty text: one of these is written with every keyed credit.
constexpr std::string_view kKeptSuccess = "SUC-ERR";
std::string_view KeptCode(std::string_view resCode) { return resCode == kKeptSuccess ? std::string_view() : resCode; }
}  // namespace

namespace {
constexpr std::string_view kFindRequestKeySql =
    "SELECT fingerprint, res_code, res_msg, payload, created_ms FROM request_keys "
    "WHERE request_key = $1 AND player_tag = $2";
}  // namespace

void ReadRequestKeyAhead(SqlConnection& conn, std::string_view key, std::int64_t playerTag) {
  if (conn.Dialect() == SqlDialect::Postgres) conn.ReadAhead(kFindRequestKeySql, {key, playerTag});
}

std::optional<KeptAnswer> FindRequestKey(SqlConnection& conn, std::string_view key, std::int64_t playerTag) {
  const auto rows = conn.Query(kFindRequestKeySql, {key, playerTag});
  if (rows.empty()) return std::nullopt;
  const auto& r = rows[0];
  std::string resCode = AsText(r[1]);
  if (resCode.empty()) resCode = std::string(kKeptSuccess);
  return KeptAnswer{AsInt(r[0]), std::move(resCode), AsText(r[2]), AsText(r[3]), AsInt(r[4])};
}

void KeepRequestKey(SqlConnection& conn, std::string_view key, std::int64_t playerTag, const KeptAnswer& answer,
                    bool replace) {
  // 47 bits of the fingerprint are plenty to tell a repeat from another request, in six bytes.
  const std::int64_t fingerprint = answer.fingerprint & 0x7fffffffffffLL;
  const std::int64_t tag = playerTag;
  if (replace) {
    conn.Write(
        "UPDATE request_keys SET fingerprint = $3, res_code = $4, res_msg = $5, payload = $6, created_ms = $7 "
        "WHERE request_key = $1 AND player_tag = $2",
        {key, tag, fingerprint, KeptCode(answer.resCode), answer.resMsg, answer.payload, answer.createdMs});
    return;
  }
  conn.Write(
      "INSERT INTO request_keys (request_key, player_tag, fingerprint, res_code, res_msg, payload, created_ms) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7)",
      {key, tag, fingerprint, KeptCode(answer.resCode), answer.resMsg, answer.payload, answer.createdMs});
}

bool SameFingerprint(std::int64_t kept, std::int64_t asked) { return kept == (asked & 0x7fffffffffffLL); }

std::int64_t ForgetRequestKeys(SqlConnection& conn, std::int64_t beforeMs, std::int64_t most, KeySweep& sweep) {
  if (conn.Dialect() == SqlDialect::Postgres) {
    // Oldest first along the table's own key: no index by time is kept for this.
    const auto rows = conn.Query(
        "DELETE FROM request_keys WHERE id IN "
        "(SELECT id FROM request_keys WHERE created_ms < $1 ORDER BY id LIMIT $2) RETURNING id",
        {beforeMs, most});
    return static_cast<std::int64_t>(rows.size());
  }
  // The next slice along the keys' order: where it ends, then the old keys inside it.
  const auto last = conn.Query(
      "SELECT request_key, player_tag FROM request_keys WHERE (request_key, player_tag) > ($1, $2) "
      "ORDER BY request_key, player_tag LIMIT 1 OFFSET $3",
      {sweep.key, sweep.playerTag, most - 1});
  if (last.empty()) {
    // The slice runs to the end; the next sweep starts again from the beginning.
    conn.Query("DELETE FROM request_keys WHERE (request_key, player_tag) > ($1, $2) AND created_ms < $3",
               {sweep.key, sweep.playerTag, beforeMs});
    sweep = KeySweep{};
    return 0;
  }
  KeySweep end{AsText(last[0][0]), AsInt(last[0][1])};
  conn.Query(
      "DELETE FROM request_keys WHERE (request_key, player_tag) > ($1, $2) AND (request_key, player_tag) <= ($3, $4) "
      "AND created_ms < $5",
      {sweep.key, sweep.playerTag, end.key, end.playerTag, beforeMs});
  sweep = std::move(end);
  return most;
}

}  // namespace server::sql
