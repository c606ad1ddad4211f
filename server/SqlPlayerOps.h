#pragma once
// The store's statements, shared by the SQLite and PostgreSQL back ends. Each function runs
// inside a transaction the caller opened.
#include <functional>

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

}  // namespace server::sql
