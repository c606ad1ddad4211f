// Any text read as a record: never a crash or a throw, and whatever was read writes back to a
// text that reads to the same record.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/services/Json.h"

namespace fuzzjson {

enum class Kind { A = 0, B = 1 };

struct Inner {
  int a = 0;
  std::string b;
  std::vector<int> c;
};
QUARO_JSON_FIELDS(Inner, a, b, c)

struct Record {
  std::optional<std::string> s;
  int i = 0;
  std::int64_t l = 0;
  std::uint32_t u = 0;
  float f = 0;
  double d = 0;
  bool b = false;
  std::vector<Inner> list;
  std::optional<Inner> opt;
  Inner nested;
  std::map<std::string, float> m;
  std::vector<std::vector<int>> grid;
  Kind k = Kind::A;
};
QUARO_JSON_FIELDS(Record, s, i, l, u, f, d, b, list, opt, nested, m, grid, k)

}  // namespace fuzzjson

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto record = runtime::FromJsonText<fuzzjson::Record>(text, &error);
  if (!record) {
    if (error.empty()) std::abort();  // a failure must say why
    return 0;
  }
  const std::string first = runtime::ToJsonText(*record);
  const auto again = runtime::FromJsonText<fuzzjson::Record>(first, &error);
  if (!again) std::abort();
  if (runtime::ToJsonText(*again) != first) std::abort();
  return 0;
}
