// Any language tag and amount: formatted text or an error, never a crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/services/CurrencyFormat.h"

// The leading bytes are copied raw into the amount, so NaN, infinities and huge values can occur;
// the rest is the tag, possibly empty or with zero bytes inside. Inputs too short for a double are
// skipped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double)) return 0;
  double amount;
  std::memcpy(&amount, data, sizeof amount);
  const std::string tag(reinterpret_cast<const char*>(data) + sizeof amount, size - sizeof amount);
  std::string error;
  const auto money = runtime::CurrencyFormat::Format(amount, tag, &error);
  if (!money && error.empty()) std::abort();
  const auto number = runtime::CurrencyFormat::FormatNumber(amount, tag, &error);
  if (!number && error.empty()) std::abort();
  runtime::CurrencyFormat::CurrencyCode(tag, &error);
  return 0;
}
