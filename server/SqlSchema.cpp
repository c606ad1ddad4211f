#include "server/SqlSchema.h"

#include <algorithm>

namespace server {
namespace {

// Version 1. Money columns hold cents. The ledger refuses UPDATE and DELETE. SQLite ids are
// plain rowids (no AUTOINCREMENT, which costs one more page per commit): rows are never
// deleted, so ids only grow.
const char* kSqliteV1 = R"sql(
CREATE TABLE players (
  uuid TEXT PRIMARY KEY,
  sign_count TEXT NOT NULL,
  prdt_code TEXT NOT NULL,
  prd_code TEXT NOT NULL,
  country TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  balance_cents INTEGER NOT NULL CHECK (balance_cents >= 0),
  login_days INTEGER NOT NULL,
  last_day INTEGER NOT NULL,
  first_day INTEGER NOT NULL,
  merges INTEGER NOT NULL,
  merges_today INTEGER NOT NULL,
  merge_day INTEGER NOT NULL,
  cars2048 INTEGER NOT NULL,
  cars2048_today INTEGER NOT NULL,
  cars2048_day INTEGER NOT NULL,
  draw_count INTEGER NOT NULL,
  last_draw_amount INTEGER NOT NULL,
  last_draw_balance INTEGER NOT NULL,
  new_player_claimed INTEGER NOT NULL
);
CREATE TABLE ledger (
  id INTEGER PRIMARY KEY,
  player_uuid TEXT NOT NULL REFERENCES players(uuid),
  kind TEXT NOT NULL,
  amount_cents INTEGER NOT NULL,
  balance_cents INTEGER NOT NULL,
  ref TEXT NOT NULL,
  created_ms INTEGER NOT NULL
);
CREATE INDEX ledger_player ON ledger(player_uuid, id);
CREATE TRIGGER ledger_no_update BEFORE UPDATE ON ledger BEGIN SELECT RAISE(ABORT, 'the ledger is append-only'); END;
CREATE TRIGGER ledger_no_delete BEFORE DELETE ON ledger BEGIN SELECT RAISE(ABORT, 'the ledger is append-only'); END;
CREATE TABLE offers (
  id INTEGER PRIMARY KEY,
  player_uuid TEXT NOT NULL REFERENCES players(uuid),
  amount_cents INTEGER NOT NULL,
  state INTEGER NOT NULL,
  paid_cents INTEGER NOT NULL,
  balance_cents INTEGER NOT NULL,
  act_type INTEGER NOT NULL,
  created_ms INTEGER NOT NULL,
  claimed_ms INTEGER NOT NULL
);
CREATE INDEX offers_player ON offers(player_uuid, id);
CREATE TABLE payouts (
  id INTEGER PRIMARY KEY,
  player_uuid TEXT NOT NULL REFERENCES players(uuid),
  amount_cents INTEGER NOT NULL,
  tier_kind TEXT NOT NULL,
  tier_index INTEGER NOT NULL,
  target TEXT NOT NULL,
  channel INTEGER NOT NULL,
  reported_level INTEGER NOT NULL,
  details TEXT NOT NULL,
  state TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  paid_ms INTEGER NOT NULL
);
CREATE INDEX payouts_player ON payouts(player_uuid, tier_kind, tier_index);
CREATE INDEX payouts_state ON payouts(state, id);
)sql";

// Same tables as the SQLite script. PostgreSQL's INTEGER has only 32 bits, so cents, ids and
// millisecond times are BIGINT: a present-day time in milliseconds is about 1.7 trillion, far past
// the 2.1 billion an INTEGER holds. The ledger needs a separate statement-level trigger because
// row triggers do not fire on TRUNCATE.
const char* kPostgresV1 = R"sql(
CREATE TABLE players (
  uuid TEXT PRIMARY KEY,
  sign_count TEXT NOT NULL,
  prdt_code TEXT NOT NULL,
  prd_code TEXT NOT NULL,
  country TEXT NOT NULL,
  created_ms BIGINT NOT NULL,
  balance_cents BIGINT NOT NULL CHECK (balance_cents >= 0),
  login_days INTEGER NOT NULL,
  last_day INTEGER NOT NULL,
  first_day INTEGER NOT NULL,
  merges INTEGER NOT NULL,
  merges_today INTEGER NOT NULL,
  merge_day INTEGER NOT NULL,
  cars2048 INTEGER NOT NULL,
  cars2048_today INTEGER NOT NULL,
  cars2048_day INTEGER NOT NULL,
  draw_count INTEGER NOT NULL,
  last_draw_amount BIGINT NOT NULL,
  last_draw_balance BIGINT NOT NULL,
  new_player_claimed INTEGER NOT NULL
);
CREATE TABLE ledger (
  id BIGSERIAL PRIMARY KEY,
  player_uuid TEXT NOT NULL REFERENCES players(uuid),
  kind TEXT NOT NULL,
  amount_cents BIGINT NOT NULL,
  balance_cents BIGINT NOT NULL,
  ref TEXT NOT NULL,
  created_ms BIGINT NOT NULL
);
CREATE INDEX ledger_player ON ledger(player_uuid, id);
CREATE FUNCTION ledger_append_only() RETURNS trigger LANGUAGE plpgsql AS
  $body$ BEGIN RAISE EXCEPTION 'the ledger is append-only'; END $body$;
CREATE TRIGGER ledger_no_change BEFORE UPDATE OR DELETE ON ledger
  FOR EACH ROW EXECUTE FUNCTION ledger_append_only();
CREATE TRIGGER ledger_no_truncate BEFORE TRUNCATE ON ledger
  FOR EACH STATEMENT EXECUTE FUNCTION ledger_append_only();
CREATE TABLE offers (
  id BIGSERIAL PRIMARY KEY,
  player_uuid TEXT NOT NULL REFERENCES players(uuid),
  amount_cents BIGINT NOT NULL,
  state INTEGER NOT NULL,
  paid_cents BIGINT NOT NULL,
  balance_cents BIGINT NOT NULL,
  act_type INTEGER NOT NULL,
  created_ms BIGINT NOT NULL,
  claimed_ms BIGINT NOT NULL
);
CREATE INDEX offers_player ON offers(player_uuid, id);
CREATE TABLE payouts (
  id BIGSERIAL PRIMARY KEY,
  player_uuid TEXT NOT NULL REFERENCES players(uuid),
  amount_cents BIGINT NOT NULL,
  tier_kind TEXT NOT NULL,
  tier_index INTEGER NOT NULL,
  target TEXT NOT NULL,
  channel INTEGER NOT NULL,
  reported_level INTEGER NOT NULL,
  details TEXT NOT NULL,
  state TEXT NOT NULL,
  created_ms BIGINT NOT NULL,
  paid_ms BIGINT NOT NULL
);
CREATE INDEX payouts_player ON payouts(player_uuid, tier_kind, tier_index);
CREATE INDEX payouts_state ON payouts(state, id);
)sql";

// Version 2. Each ledger entry names the same player's previous one and the player's row names
// the newest entry and the newest offer, so neither table needs an index by player: a credit
// appends its entry instead of writing into the middle of an index. Existing rows are linked
// up; the append-only trigger steps aside for that one update.
const char* kSqliteV2 = R"sql(
ALTER TABLE players ADD COLUMN last_ledger_id INTEGER NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN last_offer_id INTEGER NOT NULL DEFAULT 0;
ALTER TABLE ledger ADD COLUMN prev_id INTEGER NOT NULL DEFAULT 0;
DROP TRIGGER ledger_no_update;
UPDATE ledger SET prev_id = COALESCE(
  (SELECT MAX(e.id) FROM ledger e WHERE e.player_uuid = ledger.player_uuid AND e.id < ledger.id), 0);
CREATE TRIGGER ledger_no_update BEFORE UPDATE ON ledger BEGIN SELECT RAISE(ABORT, 'the ledger is append-only'); END;
UPDATE players SET
  last_ledger_id = COALESCE((SELECT MAX(id) FROM ledger WHERE player_uuid = players.uuid), 0),
  last_offer_id = COALESCE((SELECT MAX(id) FROM offers WHERE player_uuid = players.uuid), 0);
UPDATE offers SET state = 2
  WHERE state = 0 AND id <> (SELECT last_offer_id FROM players WHERE uuid = offers.player_uuid);
DROP INDEX ledger_player;
DROP INDEX offers_player;
)sql";

// LAG finds each entry's predecessor in one pass: a player's entries 3, 7 and 12 get prev_id 0, 3
// and 7. First entries are skipped because the column default is already 0, which marks the end of
// a chain. The players update must come before the offers update, which reads last_offer_id to
// expire open offers other than the newest. The two indexes go last, once nothing here looks rows
// up by player.
const char* kPostgresV2 = R"sql(
ALTER TABLE players ADD COLUMN last_ledger_id BIGINT NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN last_offer_id BIGINT NOT NULL DEFAULT 0;
ALTER TABLE ledger ADD COLUMN prev_id BIGINT NOT NULL DEFAULT 0;
ALTER TABLE ledger DISABLE TRIGGER ledger_no_change;
UPDATE ledger SET prev_id = linked.prev FROM (
  SELECT id, COALESCE(LAG(id) OVER (PARTITION BY player_uuid ORDER BY id), 0) AS prev FROM ledger) AS linked
  WHERE ledger.id = linked.id AND linked.prev <> 0;
ALTER TABLE ledger ENABLE TRIGGER ledger_no_change;
UPDATE players SET
  last_ledger_id = COALESCE((SELECT MAX(id) FROM ledger WHERE player_uuid = players.uuid), 0),
  last_offer_id = COALESCE((SELECT MAX(id) FROM offers WHERE player_uuid = players.uuid), 0);
UPDATE offers SET state = 2
  WHERE state = 0 AND id <> (SELECT last_offer_id FROM players WHERE uuid = offers.player_uuid);
DROP INDEX ledger_player;
DROP INDEX offers_player;
)sql";

// Version 3: the abuse limits. When a player's last 2048 car was taken, and registrations
// counted per address and hour (the address as the front end saw it; old hours are cleared out).
const char* kSqliteV3 = R"sql(
ALTER TABLE players ADD COLUMN last_car2048_ms INTEGER NOT NULL DEFAULT 0;
CREATE TABLE registrations (
  address TEXT NOT NULL,
  hour INTEGER NOT NULL,
  n INTEGER NOT NULL,
  PRIMARY KEY (address, hour)
);
)sql";

// The primary key on address and hour is what the ON CONFLICT clause in CountRegistration relies
// on. Players that already exist start with last_car2048_ms at 0.
const char* kPostgresV3 = R"sql(
ALTER TABLE players ADD COLUMN last_car2048_ms BIGINT NOT NULL DEFAULT 0;
CREATE TABLE registrations (
  address TEXT NOT NULL,
  hour BIGINT NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (address, hour)
);
)sql";

// Version 4: the request keys (Idempotency-Key). Each row is one keyed request's first answer,
// kept for the key's window: the key as sent, its player ('' for a registration), the
// operation's path, a fingerprint of what was asked, and the answer in short (its result code,
// message and payload, written out again the same way for a repeat). Rows are appended in the
// order they come and cleared out from the oldest end; the game's keys begin with the time, so
// the key index grows at one end too. SQLite's one writer never meets itself, so its index is on
// the key alone (a key of two players is told apart in the row); PostgreSQL servers sharing a
// database hold a key to one use per player with a unique index.
const char* kSqliteV4 = R"sql(
CREATE TABLE request_keys (
  id INTEGER PRIMARY KEY,
  request_key TEXT NOT NULL,
  player_uuid TEXT NOT NULL,
  operation TEXT NOT NULL,
  fingerprint INTEGER NOT NULL,
  res_code TEXT NOT NULL,
  res_msg TEXT NOT NULL,
  payload TEXT NOT NULL,
  created_ms INTEGER NOT NULL
);
CREATE INDEX request_keys_key ON request_keys(request_key);
)sql";

const char* kPostgresV4 = R"sql(
CREATE TABLE request_keys (
  id BIGSERIAL PRIMARY KEY,
  request_key TEXT NOT NULL,
  player_uuid TEXT NOT NULL,
  operation TEXT NOT NULL,
  fingerprint BIGINT NOT NULL,
  res_code TEXT NOT NULL,
  res_msg TEXT NOT NULL,
  payload TEXT NOT NULL,
  created_ms BIGINT NOT NULL
);
CREATE UNIQUE INDEX request_keys_key ON request_keys(request_key, player_uuid);
)sql";

// Version 5: the request keys in less room, since every credit writes one. The player is kept
// as a 64-bit tag of the uuid (a key is random, so two players' tags meeting on one key never
// matters); a success's code as empty text; the operation only inside the fingerprint. SQLite
// keeps them in one B-tree by key and player (no table beside an index), cleared out by a sweep
// along that order. Keys kept so far are a cache of two days' answers and are let go.
const char* kSqliteV5 = R"sql(
DROP TABLE request_keys;
CREATE TABLE request_keys (
  request_key TEXT NOT NULL,
  player_tag INTEGER NOT NULL,
  fingerprint INTEGER NOT NULL,
  res_code TEXT NOT NULL,
  res_msg TEXT NOT NULL,
  payload TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  PRIMARY KEY (request_key, player_tag)
) WITHOUT ROWID;
)sql";

const char* kPostgresV5 = R"sql(
DROP TABLE request_keys;
CREATE TABLE request_keys (
  id BIGSERIAL PRIMARY KEY,
  request_key TEXT NOT NULL,
  player_tag BIGINT NOT NULL,
  fingerprint BIGINT NOT NULL,
  res_code TEXT NOT NULL,
  res_msg TEXT NOT NULL,
  payload TEXT NOT NULL,
  created_ms BIGINT NOT NULL
);
CREATE UNIQUE INDEX request_keys_key ON request_keys(request_key, player_tag);
)sql";

// Version 6: what the claims are checked against and what an operator reads beside a payout:
// the address tag a player registered from (indexed, as the device codes are, to find the accounts
// made from one address or device),
// the 2048 cars taken for merges and for lucky-draw prizes, the day's credited cash, the claims
// refused by each check, and how near the player came to each bound.
const char* kV6Columns[] = {
    "address_tag TEXT NOT NULL DEFAULT ''",  "merges_at_car2048 INTEGER NOT NULL DEFAULT 0",
    "wheel_cars2048 INTEGER NOT NULL DEFAULT 0", "cash_day INTEGER NOT NULL DEFAULT 0",
    "cash_today BIGINT NOT NULL DEFAULT 0",   "refused_spins INTEGER NOT NULL DEFAULT 0",
    "refused_cars2048 INTEGER NOT NULL DEFAULT 0", "refused_levels INTEGER NOT NULL DEFAULT 0",
    "refused_cash INTEGER NOT NULL DEFAULT 0", "peak_spin_need INTEGER NOT NULL DEFAULT 0",
    "peak_exp_need INTEGER NOT NULL DEFAULT 0", "least_car2048_gap INTEGER NOT NULL DEFAULT -1",
    "peak_cash_day BIGINT NOT NULL DEFAULT 0"};

void MigrateV6(SqlConnection& conn) {
  for (const char* column : kV6Columns) conn.Exec(std::string("ALTER TABLE players ADD COLUMN ") + column);
  conn.Exec("CREATE INDEX players_address ON players(address_tag, created_ms)");
  conn.Exec("CREATE INDEX players_device ON players(sign_count, prdt_code, created_ms)");
}

}  // namespace

void MigrateSchema(SqlConnection& conn, int upTo) {
  const bool postgres = conn.Dialect() == SqlDialect::Postgres;
  conn.Exec(postgres ? "BEGIN" : "BEGIN IMMEDIATE");
  try {
    if (postgres) conn.Exec("SELECT pg_advisory_xact_lock(7211048)");
    conn.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    const auto rows = conn.Query("SELECT version FROM schema_version", {});
    const std::int64_t version = rows.empty() ? 0 : AsInt(rows[0][0]);
    if (version > kSchemaVersion)
      throw StoreError("the database has schema version " + std::to_string(version) +
                       ", newer than this server knows (" + std::to_string(kSchemaVersion) +
                       "); run a newer quaro-server");
    if (version < 1 && upTo >= 1) conn.Exec(postgres ? kPostgresV1 : kSqliteV1);
    if (version < 2 && upTo >= 2) conn.Exec(postgres ? kPostgresV2 : kSqliteV2);
    if (version < 3 && upTo >= 3) conn.Exec(postgres ? kPostgresV3 : kSqliteV3);
    if (version < 4 && upTo >= 4) conn.Exec(postgres ? kPostgresV4 : kSqliteV4);
    if (version < 5 && upTo >= 5) conn.Exec(postgres ? kPostgresV5 : kSqliteV5);
    if (version < 6 && upTo >= 6) MigrateV6(conn);
    // Later versions add their steps here, each moving the version up by one.
    const std::int64_t reached = std::max<std::int64_t>(version, std::min(upTo, kSchemaVersion));
    if (reached != version) {
      conn.Query("DELETE FROM schema_version", {});
      conn.Query("INSERT INTO schema_version (version) VALUES ($1)", {reached});
    }
    conn.Exec("COMMIT");
  } catch (...) {
    try {
      conn.Exec("ROLLBACK");
    } catch (const StoreError&) {
    }
    throw;
  }
}

}  // namespace server
