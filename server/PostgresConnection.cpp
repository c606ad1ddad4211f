#include "server/PostgresConnection.h"

#include <libpq-fe.h>

namespace server {
namespace {

// Only the primary message: the detail lines may quote row values, which can be personal.
std::string ErrorOf(PGresult* result, PGconn* conn) {
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  if (primary && *primary) return std::string("PostgreSQL: ") + primary;
  std::string message = PQerrorMessage(conn);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return "PostgreSQL: " + message;
}

}  // namespace

void PostgresConnection::Fail(PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  _lastState = state ? state : "";
  std::string message = ErrorOf(result, _conn);
  PQclear(result);
  throw StoreError(message);
}

std::unique_ptr<PostgresConnection> PostgresConnection::Open(const std::string& url) {
  PGconn* conn = PQconnectdb(url.c_str());
  if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    PQfinish(conn);
    // The URL may hold a password: name the failure, not the address.
    throw StoreError("cannot connect to PostgreSQL: " + message);
  }
  std::unique_ptr<PostgresConnection> out(new PostgresConnection(conn));
  out->Exec("SET client_min_messages TO WARNING");
  return out;
}

PostgresConnection::~PostgresConnection() { PQfinish(_conn); }

bool PostgresConnection::Broken() const { return PQstatus(_conn) != CONNECTION_OK; }

bool PostgresConnection::Reset() {
  PQreset(_conn);
  _prepared.clear();
  _lastState.clear();
  if (Broken()) return false;
  PGresult* result = PQexec(_conn, "SET client_min_messages TO WARNING");
  PQclear(result);
  return true;
}

void PostgresConnection::Exec(std::string_view sql) {
  const std::string text(sql);
  PGresult* result = PQexec(_conn, text.c_str());
  const auto status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(result);
  PQclear(result);
}

void PostgresConnection::Commit() {
  PGresult* result = PQexec(_conn, "COMMIT");
  const auto status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK) Fail(result);
  // A transaction that already failed answers COMMIT with a rollback, not with an error.
  const std::string tag = PQcmdStatus(result);
  PQclear(result);
  if (tag != "COMMIT") throw StoreError("PostgreSQL rolled the transaction back");
}

std::int64_t PostgresConnection::Insert(std::string_view sql, std::span<const SqlValue> params) {
  const SqlRows rows = Query(std::string(sql) + " RETURNING id", params);
  if (rows.empty()) throw StoreError("PostgreSQL: no id for the new row");
  return AsInt(rows[0][0]);
}

SqlRows PostgresConnection::Query(std::string_view sql, std::span<const SqlValue> params) {
  auto it = _prepared.find(sql);
  if (it == _prepared.end()) {
    std::string name = "q" + std::to_string(_prepared.size() + 1);
    const std::string text(sql);
    PGresult* prepared = PQprepare(_conn, name.c_str(), text.c_str(), static_cast<int>(params.size()), nullptr);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK) Fail(prepared);
    PQclear(prepared);
    it = _prepared.emplace(std::string(sql), std::move(name)).first;
  }
  // libpq reads text parameters up to their terminating zero: each gets a terminated copy.
  std::vector<std::string> texts(params.size());
  std::vector<const char*> values(params.size(), nullptr);
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (const auto* number = std::get_if<std::int64_t>(&params[i])) {
      texts[i] = std::to_string(*number);
      values[i] = texts[i].c_str();
    } else if (const auto* text = std::get_if<std::string_view>(&params[i])) {
      texts[i] = std::string(*text);
      values[i] = texts[i].c_str();
    }
  }
  PGresult* result = PQexecPrepared(_conn, it->second.c_str(), static_cast<int>(params.size()), values.data(),
                                    nullptr, nullptr, 0);
  const auto status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(result);
  SqlRows rows;
  const int count = PQntuples(result);
  const int columns = PQnfields(result);
  for (int r = 0; r < count; ++r) {
    rows.StartRow(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      if (PQgetisnull(result, r, c))
        rows.AddNull();
      else
        rows.AddText(std::string_view(PQgetvalue(result, r, c), static_cast<std::size_t>(PQgetlength(result, r, c))));
    }
  }
  PQclear(result);
  return rows;
}

}  // namespace server
