#pragma once
// The few things the store needs from a SQL database. Statements use $1, $2 … placeholders and
// every outside value is bound, never spliced into the text.
#include <cstdint>
#include <memory>
#include <cstring>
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
// One cell of a result: null, a whole number, or text (valid while its SqlRows lives).
struct SqlCell {
  enum class Kind : std::uint8_t { Null, Number, Text };
  Kind kind = Kind::Null;
  std::int64_t number = 0;
  std::string_view text;
};

// The rows of one statement, all in two buffers rather than a string per cell: reading a
// player's row is on the path of every credit.
class SqlRows {
 public:
  class Row {
   public:
    SqlCell operator[](std::size_t column) const;
    std::size_t size() const { return _rows->_columns; }

   private:
    friend class SqlRows;
    Row(const SqlRows* rows, std::size_t first) : _rows(rows), _first(first) {}
    const SqlRows* _rows;
    std::size_t _first;
  };
  class Iterator {
   public:
    Row operator*() const { return (*_rows)[_row]; }
    Iterator& operator++() {
      ++_row;
      return *this;
    }
    bool operator==(const Iterator& other) const { return _row == other._row; }

   private:
    friend class SqlRows;
    Iterator(const SqlRows* rows, std::size_t row) : _rows(rows), _row(row) {}
    const SqlRows* _rows;
    std::size_t _row;
  };

  std::size_t size() const { return _count; }
  bool empty() const { return _count == 0; }
  Row operator[](std::size_t row) const { return Row(this, row * _columns); }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, _count); }

  // For the connections filling it: StartRow, then one Add per column.
  void StartRow(std::size_t columns);
  void AddNull() { _cells.push_back(Stored{SqlCell::Kind::Null, 0, 0}); }
  void AddNumber(std::int64_t number) { _cells.push_back(Stored{SqlCell::Kind::Number, number, 0}); }
  void AddText(std::string_view text);

 private:
  struct Stored {
    SqlCell::Kind kind;
    std::int64_t value;  // the number, or where the text starts in _text
    std::size_t length;
  };
  std::vector<Stored> _cells;
  std::string _text;
  std::size_t _columns = 0;
  std::size_t _count = 0;
};

inline SqlCell SqlRows::Row::operator[](std::size_t column) const {
  const Stored& stored = _rows->_cells[_first + column];
  SqlCell cell;
  cell.kind = stored.kind;
  if (stored.kind == SqlCell::Kind::Number)
    cell.number = stored.value;
  else if (stored.kind == SqlCell::Kind::Text)
    cell.text = std::string_view(_rows->_text).substr(static_cast<std::size_t>(stored.value), stored.length);
  return cell;
}

// Hashes statement text for the prepared-statement caches, looked up by view. The texts are few
// and long: their length and five words spread over them tell them apart at a fraction of the
// cost of hashing every byte, and texts with equal hashes are still compared in full.
struct SqlTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    if (text.size() < 8) return std::hash<std::string_view>{}(text);
    std::uint64_t hash = text.size() * 0x9E3779B97F4A7C15ull;
    const std::size_t last = text.size() - 8;
    for (const std::size_t at : {std::size_t{0}, last / 4, last / 2, last - last / 4, last}) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, sizeof word);
      hash = (hash ^ word) * 0x100000001B3ull;
      hash ^= hash >> 29;
    }
    return static_cast<std::size_t>(hash);
  }
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlDialect Dialect() const = 0;
  // Statements without parameters (schema, BEGIN, COMMIT). Throws StoreError.
  virtual void Exec(std::string_view sql) = 0;
  // One statement with bound parameters; the rows as text. Throws StoreError.
  virtual SqlRows Query(std::string_view sql, std::span<const SqlValue> params) = 0;
  SqlRows Query(std::string_view sql, std::initializer_list<SqlValue> params) {
    return Query(sql, std::span<const SqlValue>(params.begin(), params.size()));
  }
  // A statement whose rows nobody reads (an UPDATE or INSERT of the transaction's work). A
  // connection may hold it and send it with the next statement or the commit, in one exchange
  // with the database; its failure then shows there, and fails the transaction all the same.
  virtual void Write(std::string_view sql, std::span<const SqlValue> params) { Query(sql, params); }
  void Write(std::string_view sql, std::initializer_list<SqlValue> params) {
    Write(sql, std::span<const SqlValue>(params.begin(), params.size()));
  }
  // A statement whose rows the transaction will ask for later (Query with the same text and
  // values): a connection may send it ahead with its next statement, in the same exchange, and
  // answer that Query from what came back. Without it the Query simply runs then.
  virtual void ReadAhead(std::string_view sql, std::span<const SqlValue> params) {}
  void ReadAhead(std::string_view sql, std::initializer_list<SqlValue> params) {
    ReadAhead(sql, std::span<const SqlValue>(params.begin(), params.size()));
  }
  // Whether a row lock another transaction holds may be waited for. A connection running the work
  // of several requests in one transaction, holding their rows' locks, says no: a statement
  // that would wait fails at once instead, so two such transactions never wait for each other.
  virtual bool WaitsForLocks() const { return true; }
  // One INSERT into a table with an `id` key; the new row's id. Throws StoreError.
  virtual std::int64_t Insert(std::string_view sql, std::span<const SqlValue> params) = 0;
  std::int64_t Insert(std::string_view sql, std::initializer_list<SqlValue> params) {
    return Insert(sql, std::span<const SqlValue>(params.begin(), params.size()));
  }

  // Rows the connection remembers as its own statements left them (sql::RunOnPlayer keeps the
  // players it changed), so a player changed again need not be read again. Only for the one
  // writer of a database, and only while nothing is rolled back: whoever rolls back anything,
  // or sees another connection's commit, calls ForgetRows first. Off unless turned on.
  struct KeptRows {
    virtual ~KeptRows() = default;
  };
  void KeepRows(bool on) {
    _keepRows = on;
    _kept.reset();
  }
  bool KeepsRows() const { return _keepRows; }
  std::unique_ptr<KeptRows>& Kept() { return _kept; }
  void ForgetRows() { _kept.reset(); }

 private:
  bool _keepRows = false;
  std::unique_ptr<KeptRows> _kept;
};

// Reading cells whatever the database sent: a number as text reads as a number and back.
std::int64_t AsInt(const SqlCell& cell);
std::string AsText(const SqlCell& cell);

}  // namespace server
