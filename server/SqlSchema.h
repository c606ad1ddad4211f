#pragma once
#include "server/SqlConnection.h"

namespace server {

inline constexpr int kSchemaVersion = 2;

// Creates the tables on first start and refuses a database written by a newer server. Runs in
// one transaction; PostgreSQL servers starting together take turns through an advisory lock.
void MigrateSchema(SqlConnection& conn);

}  // namespace server
