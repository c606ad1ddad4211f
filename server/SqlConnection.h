#pragma once
// The few things the store needs from a SQL database. Statements use $1, $2 … placeholders and
// every outside value is bound, never spliced into the text.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "server/Store.h"

namespace server {

enum class SqlDialect { Sqlite, Postgres };

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlDialect Dialect() const = 0;
  // Statements without parameters (schema, BEGIN, COMMIT). Throws StoreError.
  virtual void Exec(const std::string& sql) = 0;
  // One statement with bound parameters; the rows as text. Throws StoreError.
  virtual std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params) = 0;
};

// Helpers for reading result text.
std::int64_t AsInt(const std::optional<std::string>& cell);
std::string AsText(const std::optional<std::string>& cell);

}  // namespace server
