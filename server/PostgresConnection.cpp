/*
 * Runs SQL over one libpq connection while saving round trips. BEGIN, writes and read-aheads
 * collect until a statement that needs an answer, or the commit, makes Flush send them in order as
 * one pipeline. Rows read ahead wait in _ahead until a Query with the same SQL and values takes
 * them; with nothing held, Query talks to the server directly. Statement names in _prepared belong
 * to the current session, so Reset forgets them. Failed statements surface as StoreError, and Fail
 * and Flush leave their SQLSTATE in _lastState for LostWriteAccess.
 */
#include "server/PostgresConnection.h"

#include <libpq-fe.h>

#include <vector>

namespace server {
namespace {

// Only the primary message: the detail lines may quote row values, which can be personal.
std::string ErrorOf(PGresult* result, PGconn* conn) {
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  if (primary && *primary) return std::string("PostgreSQL: ") + primary;
  // Without a server error field, for instance when the connection dropped, libpq's own message is
  // used; it ends in a newline, which is trimmed.
  std::string message = PQerrorMessage(conn);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return "PostgreSQL: " + message;
}

}  // namespace

// Takes ownership of the result. The state and message are copied out first, because the strings
// libpq returns live only until PQclear.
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
  // The object owns the connection before the first statement runs, so if Exec throws, the
  // destructor still closes it.
  std::unique_ptr<PostgresConnection> out(new PostgresConnection(conn));
  out->Exec("SET client_min_messages TO WARNING");
  return out;
}

PostgresConnection::~PostgresConnection() { PQfinish(_conn); }

// PQstatus reports what libpq last noticed: a connection that dropped while idle still looks good
// until something is sent on it.
bool PostgresConnection::Broken() const { return PQstatus(_conn) != CONNECTION_OK; }

bool PostgresConnection::Reset() {
  PQreset(_conn);
  // A reconnect starts a new session that knows none of the old statement names, and whatever was
  // held belonged to a transaction that is gone.
  _prepared.clear();
  _beginHeld = false;
  _held.clear();
  _ahead.clear();
  _lastState.clear();
  if (Broken()) return false;
  PGresult* result = PQexec(_conn, "SET client_min_messages TO WARNING");
  PQclear(result);
  return true;
}

void PostgresConnection::Exec(std::string_view sql) {
  if (sql == "BEGIN" && !_beginHeld && _held.empty()) {
    _beginHeld = true;  // goes with the first statement
    return;
  }
  if (sql == "ROLLBACK") {
    // Rows read in the transaction being undone must not answer a query in a later one.
    _ahead.clear();
    const bool sentNothing = _beginHeld;
    _beginHeld = false;
    _held.clear();
    if (sentNothing) return;  // the transaction never reached the database
  }
  // Held work goes first to keep the order of the calls. If any of it fails, this throws and the
  // new statement is never sent.
  if (_beginHeld || !_held.empty()) Flush(nullptr);
  const std::string text(sql);
  PGresult* result = PQexec(_conn, text.c_str());
  const auto status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(result);
  PQclear(result);
}

void PostgresConnection::Commit() {
  _ahead.clear();
  if (_beginHeld && _held.empty()) {
    _beginHeld = false;  // nothing was sent: nothing to commit
    return;
  }
  if (!_held.empty()) {
    // The held writes and the COMMIT in one exchange.
    Held commit;
    commit.sql = "COMMIT";
    std::string tag;
    // If a held write fails, the server skips the COMMIT and Flush throws, leaving the caller to
    // send ROLLBACK.
    Flush(&commit, &tag);
    if (tag != "COMMIT") throw StoreError("PostgreSQL rolled the transaction back");
    return;
  }
  PGresult* result = PQexec(_conn, "COMMIT");
  const auto status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK) Fail(result);
  // A transaction that already failed answers COMMIT with a rollback, not with an error.
  const std::string tag = PQcmdStatus(result);
  PQclear(result);
  if (tag != "COMMIT") throw StoreError("PostgreSQL rolled the transaction back");
}

// Goes through Query because the id is needed at once, so any held writes are sent along with it.
std::int64_t PostgresConnection::Insert(std::string_view sql, std::span<const SqlValue> params) {
  const SqlRows rows = Query(std::string(sql) + " RETURNING id", params);
  if (rows.empty()) throw StoreError("PostgreSQL: no id for the new row");
  return AsInt(rows[0][0]);
}

// Copies the SQL and values, since the caller's views may be gone by the time Flush sends them.
// The name is recorded at once, so of two holds of the same new SQL only the first carries the
// text to prepare; it must therefore be sent first.
PostgresConnection::Held PostgresConnection::Hold(std::string_view sql, std::span<const SqlValue> params) {
  Held held;
  auto it = _prepared.find(sql);
  if (it == _prepared.end()) {
    // Named now and prepared in the same pipeline, just before its first run.
    it = _prepared.emplace(std::string(sql), "q" + std::to_string(++_statements)).first;
    held.sql = std::string(sql);
  }
  held.name = it->second;
  held.values.resize(params.size());
  held.nulls.resize(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (const auto* number = std::get_if<std::int64_t>(&params[i]))
      held.values[i] = std::to_string(*number);
    else if (const auto* text = std::get_if<std::string_view>(&params[i]))
      held.values[i] = std::string(*text);
    else
      held.nulls[i] = true;
  }
  return held;
}

void PostgresConnection::Write(std::string_view sql, std::span<const SqlValue> params) {
  // Only inside a transaction: outside one, nothing would come to send it.
  if (!_beginHeld && PQtransactionStatus(_conn) != PQTRANS_INTRANS) {
    Query(sql, params);
    return;
  }
  // A failure of this write shows only when it is sent, so it is thrown from a later Query, Exec
  // or Commit rather than from here.
  _held.push_back(Hold(sql, params));
}

// The name stands for the SQL, and the separator before each value tells a null from an empty
// text: q3 with 5 and null gives q3, \x1f, 5, \x1e.
std::string PostgresConnection::AheadKey(const Held& held) {
  std::string key = held.name;
  for (std::size_t i = 0; i < held.values.size(); ++i) {
    key += held.nulls[i] ? '\x1e' : '\x1f';
    key += held.values[i];
  }
  return key;
}

// Only a hint: without it, the later Query asks the database itself. The rows are those at this
// point in the order, so writes made after it do not show in them.
void PostgresConnection::ReadAhead(std::string_view sql, std::span<const SqlValue> params) {
  // Only where a statement is still to come in this transaction to carry it.
  if (!_beginHeld && PQtransactionStatus(_conn) != PQTRANS_INTRANS) return;
  Held held = Hold(sql, params);
  held.ahead = true;
  _held.push_back(std::move(held));
}

SqlRows PostgresConnection::Flush(Held* last, std::string* lastTag) {
  std::vector<Held> items;
  if (_beginHeld) {
    Held begin;
    begin.sql = "BEGIN";
    items.push_back(std::move(begin));
  }
  for (Held& h : _held) items.push_back(std::move(h));
  // Emptied before anything can fail, so an error below never leaves these statements to be sent
  // again in a later transaction.
  _held.clear();
  _beginHeld = false;
  // With a held BEGIN, two writes and `last`, the index is 3. Without `last`, the largest size_t
  // matches no item.
  const std::size_t lastIndex = last ? items.size() : static_cast<std::size_t>(-1);
  if (last) items.push_back(std::move(*last));

  if (PQenterPipelineMode(_conn) != 1) throw StoreError(ErrorOf(nullptr, _conn));
  // Results come back in sending order, and a newly prepared statement gives two. BEGIN, a new
  // write and COMMIT expect items 0, 1 (prepare), 1 and 2.
  struct Expected {
    bool prepare;
    std::size_t item;
  };
  std::vector<Expected> expected;
  bool sent = true;
  for (std::size_t i = 0; i < items.size() && sent; ++i) {
    Held& h = items[i];
    if (h.name.empty()) {  // BEGIN or COMMIT
      // PQexec is not allowed in pipeline mode, so even these go out through a PQsend call.
      sent = PQsendQueryParams(_conn, h.sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
      if (sent) expected.push_back({false, i});
      continue;
    }
    if (!h.sql.empty()) {
      sent = PQsendPrepare(_conn, h.name.c_str(), h.sql.c_str(), static_cast<int>(h.values.size()), nullptr) == 1;
      if (!sent) break;
      expected.push_back({true, i});
    }
    // A pointer left null is sent as SQL NULL; the others point into `items`, which outlives the
    // call.
    std::vector<const char*> values(h.values.size(), nullptr);
    for (std::size_t v = 0; v < h.values.size(); ++v)
      if (!h.nulls[v]) values[v] = h.values[v].c_str();
    sent = PQsendQueryPrepared(_conn, h.name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr,
                               0) == 1;
    if (sent) expected.push_back({false, i});
  }
  // The sync ends the pipeline: after an error the server skips everything up to it.
  if (sent) sent = PQpipelineSync(_conn) == 1;

  std::string error;
  std::string state;
  SqlRows rows;
  bool lastRan = false;
  auto failed = [&](PGresult* result) {
    // Only the first failure is kept, as the statements after it are merely skipped. Those come
    // back as PGRES_PIPELINE_ABORTED and are not reported as errors of their own.
    if (!error.empty()) return;
    const char* code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    state = code ? code : "";
    error = ErrorOf(result, _conn);
  };
  bool lost = false;
  for (const Expected& e : expected) {
    PGresult* result = PQgetResult(_conn);
    if (result == nullptr) {
      lost = true;
      break;
    }
    const auto status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok && status != PGRES_PIPELINE_ABORTED) failed(result);
    // A prepare that failed or was skipped left no statement on the server, so its name is
    // forgotten and the next use prepares it again.
    if (e.prepare && !ok) _prepared.erase(items[e.item].sql);
    if (!e.prepare && ok && (e.item == lastIndex || items[e.item].ahead)) {
      SqlRows& into = e.item == lastIndex ? rows : _ahead[AheadKey(items[e.item])];
      if (e.item == lastIndex) lastRan = true;
      if (e.item == lastIndex && lastTag) *lastTag = PQcmdStatus(result);
      const int count = PQntuples(result);
      const int columns = PQnfields(result);
      for (int r = 0; r < count; ++r) {
        into.StartRow(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
          if (PQgetisnull(result, r, c))
            into.AddNull();
          else
            into.AddText(std::string_view(PQgetvalue(result, r, c), static_cast<std::size_t>(PQgetlength(result, r, c))));
        }
      }
    }
    PQclear(result);
    if (PQstatus(_conn) == CONNECTION_BAD) {
      lost = true;
      break;
    }
    // Each statement's results end with a null.
    while (PGresult* more = PQgetResult(_conn)) PQclear(more);
  }
  // The sync has a result of its own, and PQexitPipelineMode refuses to leave while results are
  // unread.
  if (!lost && sent) {
    PGresult* sync = PQgetResult(_conn);
    if (sync == nullptr || PQresultStatus(sync) != PGRES_PIPELINE_SYNC) lost = true;
    PQclear(sync);
  }
  if (!lost) PQexitPipelineMode(_conn);
  if (lost || !sent) {
    if (error.empty()) error = ErrorOf(nullptr, _conn);
    _prepared.clear();  // what the database holds of them is unknown: prepared again on a fresh connection
  }
  if (!error.empty() || (last && !lastRan)) {
    // If the connection was lost without an error result, the state is empty, and only Broken
    // tells the caller what happened.
    _lastState = state;
    throw StoreError(error.empty() ? "PostgreSQL: the statement did not run" : error);
  }
  return rows;
}

SqlRows PostgresConnection::Query(std::string_view sql, std::span<const SqlValue> params) {
  // The lookup in _prepared comes first because Hold would record a name for new SQL that nothing
  // here then prepares. SQL that was read ahead already has its name.
  if (!_ahead.empty() && _prepared.find(sql) != _prepared.end()) {
    const auto found = _ahead.find(AheadKey(Hold(sql, params)));
    if (found != _ahead.end()) {
      SqlRows rows = std::move(found->second);
      // Read-ahead rows answer one query only; asking again goes to the database and sees later
      // writes.
      _ahead.erase(found);
      return rows;
    }
  }
  if (_beginHeld || !_held.empty()) {
    Held held = Hold(sql, params);
    return Flush(&held);
  }
  auto it = _prepared.find(sql);
  if (it == _prepared.end()) {
    std::string name = "q" + std::to_string(++_statements);
    const std::string text(sql);
    // No parameter types are given, so the server infers them from the SQL; that is how integers
    // can travel as text.
    PGresult* prepared = PQprepare(_conn, name.c_str(), text.c_str(), static_cast<int>(params.size()), nullptr);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK) Fail(prepared);
    PQclear(prepared);
    // Recorded only after the prepare succeeded, so a failed one is tried again at the next use.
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
  // A statement that returns no result set has zero tuples here, so the caller gets empty rows.
  const int count = PQntuples(result);
  const int columns = PQnfields(result);
  for (int r = 0; r < count; ++r) {
    rows.StartRow(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      // PQgetvalue gives an empty string for a null as well, so only this check tells the two
      // apart.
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
