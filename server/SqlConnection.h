#pragma once
// The few things the store needs from a SQL database. Statements use $1, $2 … placeholders and
// every outside value is bound, never spliced into the text.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/Store.h"

namespace server {

enum class SqlDialect { Sqlite, Postgres };

// A bound value. Text is borrowed: it must outlive the Query call that binds it.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string_view>;
using SqlRow = std::vector<std::optional<std::string>>;

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlDialect Dialect() const = 0;
  // Statements without parameters (schema, BEGIN, COMMIT). Throws StoreError.
  virtual void Exec(std::string_view sql) = 0;
  // One statement with bound parameters; the rows as text. Throws StoreError.
  virtual std::vector<SqlRow> Query(std::string_view sql, std::span<const SqlValue> params) = 0;
  std::vector<SqlRow> Query(std::string_view sql, std::initializer_list<SqlValue> params) {
    return Query(sql, std::span<const SqlValue>(params.begin(), params.size()));
  }
};

// Helpers for reading result text.
std::int64_t AsInt(const std::optional<std::string>& cell);
std::string AsText(const std::optional<std::string>& cell);

}  // namespace server
