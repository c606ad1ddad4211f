#pragma once
// A record's fields, listed once: QUARO_RECORD_FIELDS(Type, field, ...) in the record's namespace
// gives
//   ForEachField(record, visit)   calls visit("field", record.field) for each field, in order
//                                 (the key comes as a string literal, so its length is known)
// and the JSON mapping of runtime/services/Json.h built on it: the generic writer, the reader and
// the record's fast text writer (UserDataText) all walk the same list, so a field added to the
// list is written, read and saved alike.
#include "runtime/services/Json.h"

#define QUARO_RECORD_VISIT_ONE(field) visit(#field, record.field);

#define QUARO_RECORD_FIELDS(Type, ...)                                                    \
  template <class Visit>                                                                  \
  inline void ForEachField(const Type& record, Visit&& visit) {                           \
    QUARO_JSON_FOR_EACH(QUARO_RECORD_VISIT_ONE, __VA_ARGS__)                              \
  }                                                                                       \
  template <class Visit>                                                                  \
  inline void ForEachField(Type& record, Visit&& visit) {                                 \
    QUARO_JSON_FOR_EACH(QUARO_RECORD_VISIT_ONE, __VA_ARGS__)                              \
  }                                                                                       \
  template <class QuaroJsonT>                                                             \
  inline void QuaroJsonWrite(QuaroJsonT& out, const Type& record) {                       \
    out = QuaroJsonT::object();                                                           \
    ForEachField(record, [&out](const char* key, const auto& field) {                     \
      ::runtime::json::WriteField(out, key, field);                                       \
    });                                                                                   \
  }                                                                                       \
  template <class QuaroJsonT>                                                             \
  inline void QuaroJsonRead(const QuaroJsonT& in, Type& record) {                         \
    ForEachField(record, [&in](const char* key, auto& field) { ::runtime::json::ReadField(in, key, field); }); \
  }                                                                                       \
  template <class QuaroJsonT>                                                             \
  inline void to_json(QuaroJsonT& out, const Type& record) {                              \
    QuaroJsonWrite(out, record);                                                          \
  }                                                                                       \
  template <class QuaroJsonT>                                                             \
  inline void from_json(const QuaroJsonT& in, Type& record) {                             \
    ::runtime::json::ReadValue(in, record);                                               \
  }
