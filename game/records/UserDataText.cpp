#include "game/records/UserDataText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "game/records/UserDataJson.h"

namespace UserDataText {
namespace {

// Writes into a raw buffer that grows ahead of each piece: a record with a full board is a few
// thousand small pieces, and per-character string appends would cost more than the save's disk
// write.
class Writer {
public:
  explicit Writer(std::size_t expected) : _buffer(expected, '\0'), _at(_buffer.data()), _end(_at + expected) {}

  std::string Take() {
    _buffer.resize(static_cast<std::size_t>(_at - _buffer.data()));
    return std::move(_buffer);
  }

  void Begin() { Put('{'); _first = true; }
  void End() { Put('}'); _first = false; }
  void BeginArray() { Put('['); _first = true; }
  void EndArray() { Put(']'); _first = false; }
  // Before a list element.
  void Next() {
    if (!_first) Put(',');
    _first = false;
  }
  // `key` is a field name: plain ASCII, nothing to escape.
  template <std::size_t N>
  void Key(const char (&key)[N]) {
    Ensure(N + 4);
    if (!_first) *_at++ = ',';
    *_at++ = '"';
    std::memcpy(_at, key, N - 1);
    _at += N - 1;
    *_at++ = '"';
    *_at++ = ':';
    _first = true;
  }

  void Value(bool v) {
    Append(v ? std::string_view("true") : std::string_view("false"));
    _first = false;
  }
  template <class Int>
    requires(std::is_integral_v<Int> && !std::is_same_v<Int, bool>)
  void Value(Int v) {
    Ensure(24);
    _at = std::to_chars(_at, _end, v).ptr;
    _first = false;
  }
  void Value(float v);
  void Value(const Cash& v);
  void CashBeyondFloat(const Cash& v);
  void Value(const std::string& v);
  void Null() {
    Append("null");
    _first = false;
  }

private:
  void Ensure(std::size_t n) {
    if (static_cast<std::size_t>(_end - _at) < n) [[unlikely]]
      Grow(n);
  }
  [[gnu::noinline]] void Grow(std::size_t n) {
    const std::size_t used = static_cast<std::size_t>(_at - _buffer.data());
    _buffer.resize(std::max(_buffer.size() * 2, used + n));
    _at = _buffer.data() + used;
    _end = _buffer.data() + _buffer.size();
  }
  void Put(char c) {
    Ensure(1);
    *_at++ = c;
  }
  void Append(std::string_view text) {
    Ensure(text.size());
    std::memcpy(_at, text.data(), text.size());
    _at += text.size();
  }
  void Append(const char* text, std::size_t size) { Append(std::string_view(text, size)); }

  std::string _buffer;
  char* _at;
  char* _end;
  bool _first = true;
};

// The shortest decimal of a float of ordinary size (1e-3 <= |v| < 1e6), without the general
// conversion, which costs more than the rest of a save's text together. A float never needs more
// than 9 significant digits. Rounded to 6 digits it keeps every shorter decimal that reads back
// as it (its precision is far finer than 6 digits), so 6, 7, 8 and 9 digits are tried in turn:
// the first rounding that reads back as v (through a double, as the record's reader reads it)
// is the nearest of the fewest digits, which is what std::to_chars gives.
bool ShortDecimal(float v, char* digits, int& k, int& n) {
  static constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
  const double a = std::fabs(static_cast<double>(v));
  if (!(a >= 1e-3 && a < 1e6)) return false;
  int e10 = -3;  // 10^e10 <= a < 10^(e10 + 1)
  while (e10 < 5 && a >= kPow10[e10 + 4] * 1e-3) ++e10;
  const float target = static_cast<float>(a);
  for (int precision = 6; precision <= 9; ++precision) {
    const int decimals = precision - 1 - e10;  // 0 ... 11
    const double scale = kPow10[decimals];
    // Halves go to the even neighbour, as std::to_chars breaks a tie between two decimals.
    const double x = a * scale;
    int64_t m = static_cast<int64_t>(x);
    const double rest = x - static_cast<double>(m);
    if (rest > 0.5 || (rest == 0.5 && (m & 1) != 0)) ++m;
    if (static_cast<float>(static_cast<double>(m) / scale) != target) continue;
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, m).ptr;
    k = static_cast<int>(end - text);
    n = k - decimals;  // below 1 the integer has fewer digits than its decimals: n is zero or less
    std::memcpy(digits, text, static_cast<std::size_t>(k));
    return m > 0;
  }
  return false;
}

// The float as the generic writer prints it: the float's shortest decimal (the text
// std::to_chars gives, as FloatForJson takes it), laid out as nlohmann lays out the double that
// carries it: plain notation while the point falls within 15 digits, with ".0" on whole numbers,
// down to 0.0001; otherwise d.ddde+XX.
void Writer::Value(float v) {
  _first = false;
  if (!std::isfinite(v)) {
    Append("null");
    return;
  }
  if (v == 0.0f) {
    Append(std::signbit(v) ? "-0.0" : "0.0");
    return;
  }
  Ensure(48);
  char digits[24];
  int k = 0;
  int n = 0;  // digits before the decimal point
  if (!ShortDecimal(v, digits, k, n)) {
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, v).ptr;
    const char* p = text;
    if (*p == '-') ++p;
    bool seenPoint = false;
    for (; p < end && *p != 'e'; ++p) {
      if (*p == '.') {
        seenPoint = true;
      } else if (k == 0 && *p == '0') {
        if (seenPoint) --n;  // a leading zero after the point: 0.001
      } else {
        digits[k++] = *p;
        if (!seenPoint) ++n;
      }
    }
    if (p < end) {
      int exponent = 0;
      std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
      n += exponent;
    }
  }
  // Every layout below fits the 48 bytes made room for above: at most 17 digits, 15 zeros,
  // a sign, a point and an exponent.
  char* o = _at;
  const auto copy = [&o](const char* from, int count) {
    for (int i = 0; i < count; ++i) *o++ = from[i];
  };
  if (std::signbit(v)) *o++ = '-';
  while (k > 1 && digits[k - 1] == '0') --k;  // "123000" keeps its place in n
  if (k <= n && n <= 15) {
    copy(digits, k);
    for (int i = k; i < n; ++i) *o++ = '0';
    *o++ = '.';
    *o++ = '0';
  } else if (0 < n && n <= 15) {
    copy(digits, n);
    *o++ = '.';
    copy(digits + n, k - n);
  } else if (-4 < n && n <= 0) {
    *o++ = '0';
    *o++ = '.';
    for (int i = n; i < 0; ++i) *o++ = '0';
    copy(digits, k);
  } else {
    *o++ = digits[0];
    if (k > 1) {
      *o++ = '.';
      copy(digits + 1, k - 1);
    }
    int e = n - 1;
    *o++ = 'e';
    *o++ = e < 0 ? '-' : '+';
    e = std::abs(e);
    if (e < 10) *o++ = '0';
    o = std::to_chars(o, o + 4, e).ptr;
  }
  _at = o;
}

// Cash as the generic writer writes it (Cash.h): the float's layout where a float carries it, the
// generic writer's own text for the rare amount beyond that.
void Writer::Value(const Cash& v) {
  float f = 0;
  if (CashAsFloat(v, f)) [[likely]]
    return Value(f);
  CashBeyondFloat(v);
}

[[gnu::noinline]] void Writer::CashBeyondFloat(const Cash& v) {
  Append(runtime::json::DumpText(runtime::json::Json(QuaroJsonNumber(v))));
  _first = false;
}

// A JSON string: quotes, backslashes and control characters escaped; bytes that are not UTF-8
// become U+FFFD, as the generic writer does.
void Writer::Value(const std::string& v) {
  _first = false;
  Put('"');
  const auto* s = reinterpret_cast<const unsigned char*>(v.data());
  const std::size_t size = v.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      switch (c) {
        case '"': Append("\\\""); break;
        case '\\': Append("\\\\"); break;
        case '\b': Append("\\b"); break;
        case '\f': Append("\\f"); break;
        case '\n': Append("\\n"); break;
        case '\r': Append("\\r"); break;
        case '\t': Append("\\t"); break;
        default:
          if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            Append("\\u00");
            Put(hex[c >> 4]);
            Put(hex[c & 15]);
          } else {
            Put(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    // A multi-byte sequence: its length from the lead byte, then strict continuation checks
    // (no overlong forms, no surrogates, nothing above U+10FFFF).
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    }
    bool valid = length > 0 && i + length <= size;
    for (int j = 1; valid && j < length; ++j) {
      const unsigned char b = s[i + j];
      valid = j == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    }
    if (valid) {
      Append(reinterpret_cast<const char*>(s + i), static_cast<std::size_t>(length));
      i += length;
    } else {
      Append("\xEF\xBF\xBD");
      ++i;
    }
  }
  Put('"');
}

template <class T>
struct IsList : std::false_type {};
template <class T, class A>
struct IsList<std::vector<T, A>> : std::true_type {};

template <class T>
concept Record = requires(const T& record) { ForEachField(record, [](const char*, const auto&) {}); };

// Any value of a record: records as objects of their listed fields, lists as arrays, absent
// values as null, the rest by Writer::Value.
template <class T>
void Put(Writer& w, const T& value) {
  if constexpr (runtime::json::IsOptional<T>::value) {
    if (value) Put(w, *value); else w.Null();
  } else if constexpr (IsList<T>::value) {
    w.BeginArray();
    for (const auto& element : value) {
      w.Next();
      Put(w, element);
    }
    w.EndArray();
  } else if constexpr (Record<T>) {
    w.Begin();
    ForEachField(value, [&w](const auto& key, const auto& field) {
      w.Key(key);
      Put(w, field);
    });
    w.End();
  } else {
    w.Value(value);
  }
}

}  // namespace

std::string Write(const UserData& r) {
  Writer w(1024 + 400 * r.EnemyKeyInfos.size());
  Put(w, r);
  return w.Take();
}

}  // namespace UserDataText
