#pragma once
// The store's statements, shared by the SQLite and PostgreSQL back ends. Each function runs
// inside a transaction the caller opened.
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "server/SqlConnection.h"

namespace server::sql {

void InsertPlayer(SqlConnection& conn, const PlayerRow& row);
// Locks and loads the player's row, runs `work`, writes the row back when it changed.
bool RunOnPlayer(SqlConnection& conn, const std::string& uuid, std::int64_t nowMs,
                 const std::function<void(PlayerTx&)>& work);
// Counts one more registration from `address` in `hour` (hours since 1970); the count so far.
std::int64_t CountRegistration(SqlConnection& conn, std::string_view address, std::int64_t hour);
std::vector<PayoutRow> PendingPayouts(SqlConnection& conn);
bool MarkPayoutPaid(SqlConnection& conn, std::int64_t id, std::int64_t nowMs);
std::vector<LedgerRow> Ledger(SqlConnection& conn, const std::string& uuid);

// The first answer to a keyed request (Idempotency-Key), as kept with the request's work: in
// short, to be written out again the way it was the first time.
struct KeptAnswer {
  std::int64_t fingerprint = 0;  // of what was asked: the operation and the body
  std::string resCode;
  std::string resMsg;
  std::string payload;  // the resData in short (GameService)
  std::int64_t createdMs = 0;  // also the answer's Time
};
// The 64-bit tag a player's keys are kept under ('' for a registration).
std::int64_t PlayerKeyTag(std::string_view player);
// Sends the key's look-up ahead with the transaction's next statement where the connection sends
// statements ahead (PostgreSQL), so that FindRequestKey with the same key and player costs no
// exchange of its own; elsewhere nothing.
void ReadRequestKeyAhead(SqlConnection& conn, std::string_view key, std::int64_t playerTag);
// The answer kept for `key` of the player with `playerTag`, however old; none when the key was
// never used or has been cleared out.
std::optional<KeptAnswer> FindRequestKey(SqlConnection& conn, std::string_view key, std::int64_t playerTag);
// Whether a kept fingerprint is that of what is asked now (only part of it is kept).
bool SameFingerprint(std::int64_t kept, std::int64_t asked);
// Keeps the answer to `key`, in the transaction of the request's work. `replace`: the key was
// kept before, past its window, and now starts afresh.
void KeepRequestKey(SqlConnection& conn, std::string_view key, std::int64_t playerTag, const KeptAnswer& answer,
                    bool replace);
// Where the clearing out of old keys goes on from: SQLite's keys are swept along their order,
// a slice at a time (PostgreSQL's are taken oldest first and need none).
struct KeySweep {
  std::string key;
  std::int64_t playerTag = std::numeric_limits<std::int64_t>::min();
};
// Clears out keys first used before `beforeMs`, looking at up to `most` of them; how many it
// looked at (fewer than `most`: it has been round all of them).
std::int64_t ForgetRequestKeys(SqlConnection& conn, std::int64_t beforeMs, std::int64_t most, KeySweep& sweep);

}  // namespace server::sql
