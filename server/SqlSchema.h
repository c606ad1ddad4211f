#pragma once
#include "server/SqlConnection.h"

namespace server {

inline constexpr int kSchemaVersion = 6;

// Creates the tables on first start, brings an older database up to date, and refuses one
// written by a newer server. Runs in one transaction; PostgreSQL servers starting together take
// turns through an advisory lock. `upTo` stops at an older version (to test the steps after it).
void MigrateSchema(SqlConnection& conn, int upTo = kSchemaVersion);

}  // namespace server
