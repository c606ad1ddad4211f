#include "runtime/services/Json.h"

#include <charconv>

namespace runtime::json {

bool ParseText(std::string_view text, Json& out, std::string* error) {
  try {
    out = Json::parse(text.begin(), text.end(), /*cb=*/nullptr, /*allow_exceptions=*/true,
                      /*ignore_comments=*/false);
    return true;
  } catch (const Json::parse_error& e) {
    // nlohmann's own message quotes the last bytes it read; keep the text out of the reason.
    if (error) *error = "JSON syntax error at byte " + std::to_string(e.byte);
  } catch (const std::exception&) {
    if (error) *error = "JSON text could not be read";
  }
  out = Json();
  return false;
}

std::string DumpText(const Json& value, int indent) {
  return value.dump(indent, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

double FloatForJson(float value) {
  if (!std::isfinite(value)) return std::numeric_limits<double>::quiet_NaN();
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double shortest = 0;
  const auto read = std::from_chars(buffer, written.ptr, shortest);
  // The shortest decimal of a float always reads back as that float; keep the exact widening
  // should a library ever disagree.
  if (read.ec != std::errc() || static_cast<float>(shortest) != value) return static_cast<double>(value);
  return shortest;
}

const char* KindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "object";
    case Json::value_t::array: return "array";
    case Json::value_t::string: return "string";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "number";
    case Json::value_t::binary: return "binary";
    case Json::value_t::discarded: return "discarded";
  }
  return "unknown";
}

}  // namespace runtime::json
