#pragma once
// JSON for plain records: the player record, the tables and the server bodies map their fields
// to keys of the same name.
//
// Declare the fields once, right after the record, in the record's own namespace:
//
//     struct UserQuaroInfo {
//       std::optional<std::string> UserName;   // absent: written as null
//       int ChannelType = 0;
//     };
//     QUARO_JSON_FIELDS(UserQuaroInfo, UserName, ChannelType)
//
//     std::string text = runtime::ToJsonText(info);                 // {"UserName":null,"ChannelType":0}
//     std::string error;
//     std::optional<UserQuaroInfo> back = runtime::FromJsonText<UserQuaroInfo>(text, &error);
//
// Writing: keys come out in the order the macro lists them. Numbers are JSON numbers; a float is
// written with the fewest digits that read back as the very same float (0.1f → 0.1); NaN and
// infinities, which JSON cannot hold, are written as null. An empty std::optional is null, lists
// are arrays, string-keyed maps and nested records are objects.
//
// Reading is forgiving, because the text may come from an older build, a server or a damaged file:
// - a key the text lacks keeps the field's current value (its default in a fresh record);
// - keys that match no field are ignored, in any order;
// - a value of the wrong type (null for a number, "7" for an int, 7.5 for an int, a number out of
//   the field's range, an object for a list) leaves the field as it was: reading never throws;
// - null empties a std::optional field and leaves any other field as it was;
// - a list in the text replaces the whole list; elements of the wrong type are skipped;
// - a nested record is read key by key into the field's current value; a std::optional record is
//   rebuilt from a fresh default record.
// FromJsonText yields none (and the reason) only when the text is not JSON at all or its top
// level is of the wrong kind (for a record: not an object). The reason never quotes the text, so
// a damaged player record cannot leak its contents into the log.
//
// Supported field types: bool, integers, float, double, std::string, enums (as their number),
// std::optional<T>, std::vector<T>, std::map<std::string, T>, values with their own JSON number
// (JsonNumber below), and records declared with
// QUARO_JSON_FIELDS (nesting to any depth). For a field whose key cannot be a C++ name, write the
// two functions by hand with ReadField/WriteField:
//
//     template <class J> void QuaroJsonWrite(J& out, const Thing& v) {
//       out = J::object(); runtime::json::WriteField(out, "unlock-id", v.unlockId); }
//     template <class J> void QuaroJsonRead(const J& in, Thing& v) {
//       runtime::json::ReadField(in, "unlock-id", v.unlockId); }
//
// The macro also defines nlohmann's to_json/from_json for the record, so `json j = record;` and
// `j.get<Record>()` follow the same rules.
//
// This header includes <nlohmann/json.hpp>; include it only where records are declared or read.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace runtime::json {

// Objects keep their keys in insertion order, so a record's keys come out as declared.
using Json = nlohmann::ordered_json;

// Parses JSON text without throwing. On failure returns false and sets *error (if given) to a
// reason with the byte offset and without any of the text.
bool ParseText(std::string_view text, Json& out, std::string* error = nullptr);
// Writes compact JSON text. Never throws: invalid UTF-8 in a string is replaced by U+FFFD.
std::string DumpText(const Json& value, int indent = -1);
// The double that JSON should carry for `value`: the shortest decimal that reads back as the same
// float. NaN for NaN and infinities (written as null).
double FloatForJson(float value);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

template <class J, class T>
concept JsonRecord = requires(J& out, const J& in, T& v, const T& cv) {
  QuaroJsonWrite(out, cv);
  QuaroJsonRead(in, v);
};

// A value written as one JSON number by its own pair of functions (found by argument-dependent
// look-up): `double QuaroJsonNumber(const T&)` (NaN writes null) and
// `bool QuaroJsonFromNumber(double, T&)` (false: the value stays as it was).
template <class T>
concept JsonNumber = requires(const T& cv, T& v, double d) {
  { QuaroJsonNumber(cv) } -> std::same_as<double>;
  { QuaroJsonFromNumber(d, v) } -> std::same_as<bool>;
};

template <class J, class T>
void WriteValue(J& out, const T& value);
template <class J, class T>
bool ReadValue(const J& in, T& value);

template <class Int, class J>
bool ReadInteger(const J& in, Int& value) {
  using Limits = std::numeric_limits<Int>;
  if (in.is_number_unsigned()) {
    const auto v = in.template get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(Limits::max())) return false;
    value = static_cast<Int>(v);
    return true;
  }
  if (in.is_number_integer()) {
    const auto v = in.template get<std::int64_t>();
    if constexpr (std::is_unsigned_v<Int>) {
      if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(Limits::max()))
        return false;
    } else {
      if (v < static_cast<std::int64_t>(Limits::min()) || v > static_cast<std::int64_t>(Limits::max()))
        return false;
    }
    value = static_cast<Int>(v);
    return true;
  }
  if (in.is_number_float()) {
    // 7.0 is a whole number written by a float-minded writer; 7.5 is not an int.
    const double d = in.template get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d) return false;
    if (d < static_cast<double>(Limits::min())) return false;
    // max() of 64-bit types rounds up when turned into double: compare with the power of two.
    if (d >= std::ldexp(1.0, Limits::digits)) return false;
    value = static_cast<Int>(d);
    return true;
  }
  return false;
}

template <class J, class T>
void WriteValue(J& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out = value;
  } else if constexpr (std::is_enum_v<T>) {
    out = static_cast<std::underlying_type_t<T>>(value);
  } else if constexpr (std::is_integral_v<T>) {
    out = value;
  } else if constexpr (std::is_same_v<T, float>) {
    const double d = FloatForJson(value);
    if (std::isnan(d)) out = nullptr; else out = d;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (std::isfinite(value)) out = static_cast<double>(value); else out = nullptr;
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = value;
  } else if constexpr (JsonNumber<T>) {
    const double d = QuaroJsonNumber(value);
    if (std::isfinite(d)) out = d; else out = nullptr;
  } else if constexpr (IsOptional<T>::value) {
    if (value) WriteValue(out, *value); else out = nullptr;
  } else if constexpr (IsVector<T>::value) {
    using Element = typename T::value_type;
    out = J::array();
    for (const auto& element : value) {
      J item;
      WriteValue(item, static_cast<const Element&>(element));
      out.push_back(std::move(item));
    }
  } else if constexpr (IsStringMap<T>::value) {
    out = J::object();
    for (const auto& [key, element] : value) {
      J item;
      WriteValue(item, element);
      out[key] = std::move(item);
    }
  } else if constexpr (JsonRecord<J, T>) {
    QuaroJsonWrite(out, value);
  } else {
    static_assert(sizeof(T) == 0, "no JSON mapping for this type: declare it with QUARO_JSON_FIELDS");
  }
}

// Reads `in` into `value`. Returns false, leaving `value` as it was, when `in` is of the wrong
// kind for T. Never throws.
template <class J, class T>
bool ReadValue(const J& in, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!in.is_boolean()) return false;
    value = in.template get<bool>();
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    if (!ReadInteger(in, raw)) return false;
    value = static_cast<T>(raw);
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return ReadInteger(in, value);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!in.is_number()) return false;
    const double d = in.template get<double>();
    if (!std::isfinite(d)) return false;
    if constexpr (std::is_same_v<T, float>) {
      if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    }
    value = static_cast<T>(d);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!in.is_string()) return false;
    value = in.template get_ref<const std::string&>();
    return true;
  } else if constexpr (JsonNumber<T>) {
    if (!in.is_number()) return false;
    const double d = in.template get<double>();
    return std::isfinite(d) && QuaroJsonFromNumber(d, value);
  } else if constexpr (IsOptional<T>::value) {
    if (in.is_null()) {
      value.reset();
      return true;
    }
    typename T::value_type fresh{};
    if (!ReadValue(in, fresh)) return false;
    value = std::move(fresh);
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!in.is_array()) return false;
    T list;
    list.reserve(in.size());
    for (const auto& item : in) {
      typename T::value_type element{};
      if (ReadValue(item, element)) list.push_back(std::move(element));
    }
    value = std::move(list);
    return true;
  } else if constexpr (IsStringMap<T>::value) {
    if (!in.is_object()) return false;
    T map;
    for (auto it = in.begin(); it != in.end(); ++it) {
      typename T::mapped_type element{};
      if (ReadValue(it.value(), element)) map[it.key()] = std::move(element);
    }
    value = std::move(map);
    return true;
  } else if constexpr (JsonRecord<J, T>) {
    if (!in.is_object()) return false;
    QuaroJsonRead(in, value);
    return true;
  } else {
    static_assert(sizeof(T) == 0, "no JSON mapping for this type: declare it with QUARO_JSON_FIELDS");
    return false;
  }
}

// One key of a record: read when present and of the right kind, else the field keeps its value.
template <class J, class T>
void ReadField(const J& object, const char* key, T& field) {
  if (!object.is_object()) return;
  const auto it = object.find(key);
  if (it != object.end()) ReadValue(*it, field);
}

template <class J, class T>
void WriteField(J& object, const char* key, const T& field) {
  J item;
  WriteValue(item, field);
  object[key] = std::move(item);
}

// A short name for the JSON kind, for error texts.
const char* KindName(const Json& value);

}  // namespace runtime::json

namespace runtime {

// Reads a whole value (usually a record) from JSON text. None, with the reason in *error, when
// the text is not JSON or its top level does not fit T (see the rules at the top).
template <class T>
std::optional<T> FromJsonText(std::string_view text, std::string* error = nullptr) {
  json::Json parsed;
  if (!json::ParseText(text, parsed, error)) return std::nullopt;
  T value{};
  if (!json::ReadValue(parsed, value)) {
    if (error) *error = std::string("JSON value of the wrong kind at the top level: ") + json::KindName(parsed);
    return std::nullopt;
  }
  return value;
}

// Reads JSON text into an existing value: keys the text lacks keep what `value` holds.
template <class T>
bool ReadJsonText(std::string_view text, T& value, std::string* error = nullptr) {
  json::Json parsed;
  if (!json::ParseText(text, parsed, error)) return false;
  if (!json::ReadValue(parsed, value)) {
    if (error) *error = std::string("JSON value of the wrong kind at the top level: ") + json::KindName(parsed);
    return false;
  }
  return true;
}

template <class T>
std::string ToJsonText(const T& value, int indent = -1) {
  json::Json out;
  json::WriteValue(out, value);
  return json::DumpText(out, indent);
}

}  // namespace runtime

// --- QUARO_JSON_FIELDS ------------------------------------------------------------------------
// A for-each over the macro's arguments (C++20 __VA_OPT__), good for several hundred fields.
#define QUARO_JSON_PARENS ()
#define QUARO_JSON_EXPAND(...) QUARO_JSON_EXPAND4(QUARO_JSON_EXPAND4(QUARO_JSON_EXPAND4(QUARO_JSON_EXPAND4(__VA_ARGS__))))
#define QUARO_JSON_EXPAND4(...) QUARO_JSON_EXPAND3(QUARO_JSON_EXPAND3(QUARO_JSON_EXPAND3(QUARO_JSON_EXPAND3(__VA_ARGS__))))
#define QUARO_JSON_EXPAND3(...) QUARO_JSON_EXPAND2(QUARO_JSON_EXPAND2(QUARO_JSON_EXPAND2(QUARO_JSON_EXPAND2(__VA_ARGS__))))
#define QUARO_JSON_EXPAND2(...) QUARO_JSON_EXPAND1(QUARO_JSON_EXPAND1(QUARO_JSON_EXPAND1(QUARO_JSON_EXPAND1(__VA_ARGS__))))
#define QUARO_JSON_EXPAND1(...) __VA_ARGS__
#define QUARO_JSON_FOR_EACH(macro, ...) \
  __VA_OPT__(QUARO_JSON_EXPAND(QUARO_JSON_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define QUARO_JSON_FOR_EACH_HELPER(macro, first, ...) \
  macro(first) __VA_OPT__(QUARO_JSON_FOR_EACH_AGAIN QUARO_JSON_PARENS(macro, __VA_ARGS__))
#define QUARO_JSON_FOR_EACH_AGAIN() QUARO_JSON_FOR_EACH_HELPER

#define QUARO_JSON_WRITE_ONE(field) ::runtime::json::WriteField(quaroJsonOut, #field, quaroJsonValue.field);
#define QUARO_JSON_READ_ONE(field) ::runtime::json::ReadField(quaroJsonIn, #field, quaroJsonValue.field);

// Declares the JSON mapping of `Type`: each listed field is one key with the field's name, in
// this order. Place it after the record, in the record's namespace (see the top of this file).
#define QUARO_JSON_FIELDS(Type, ...)                                                      \
  template <class QuaroJsonT>                                                             \
  inline void QuaroJsonWrite(QuaroJsonT& quaroJsonOut, const Type& quaroJsonValue) {      \
    quaroJsonOut = QuaroJsonT::object();                                                  \
    QUARO_JSON_FOR_EACH(QUARO_JSON_WRITE_ONE, __VA_ARGS__)                                \
  }                                                                                       \
  template <class QuaroJsonT>                                                             \
  inline void QuaroJsonRead(const QuaroJsonT& quaroJsonIn, Type& quaroJsonValue) {        \
    QUARO_JSON_FOR_EACH(QUARO_JSON_READ_ONE, __VA_ARGS__)                                 \
  }                                                                                       \
  template <class QuaroJsonT>                                                             \
  inline void to_json(QuaroJsonT& quaroJsonOut, const Type& quaroJsonValue) {             \
    QuaroJsonWrite(quaroJsonOut, quaroJsonValue);                                         \
  }                                                                                       \
  template <class QuaroJsonT>                                                             \
  inline void from_json(const QuaroJsonT& quaroJsonIn, Type& quaroJsonValue) {            \
    ::runtime::json::ReadValue(quaroJsonIn, quaroJsonValue);                              \
  }
