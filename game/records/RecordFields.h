#pragma once
// A record's fields, listed once: QUARO_RECORD_FIELDS(Type, field, ...) in the record's namespace
// declares the JSON mapping of runtime/services/Json.h (the generic writer and the reader) and
//   ForEachField(record, visit)   calls visit("field", record.field) for each field, in order
//                                 (the key comes as a string literal, so its length is known)
// which the record's fast text writer (UserDataText) walks. A field added to the list is written,
// read and saved alike.
#include "runtime/services/Json.h"

#define QUARO_RECORD_VISIT_ONE(field) visit(#field, record.field);

#define QUARO_RECORD_FIELDS(Type, ...)                          \
  QUARO_JSON_FIELDS(Type, __VA_ARGS__)                          \
  template <class Visit>                                        \
  inline void ForEachField(const Type& record, Visit&& visit) { \
    QUARO_JSON_FOR_EACH(QUARO_RECORD_VISIT_ONE, __VA_ARGS__)    \
  }
