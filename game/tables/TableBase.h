#pragma once
// TableBase: every configuration table. Tables are filled once from the table bundle and are
// read-only afterwards; Init runs right after a table has been parsed.
class TableBase {
public:
  virtual ~TableBase() = default;
  virtual void Init() {}
};
