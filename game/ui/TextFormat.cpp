/*
 * Fills numbered placeholders in a single pass and fetches texts by id. Arguments are copied as
 * they are, so braces inside one are not expanded again.
 */
#include "game/ui/TextFormat.h"

#include "game/tables/TableQuaroManager.h"

namespace TextFormat {

std::string Format(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size() + 16);
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // Tested before placeholders, so "{{0}}" gives "{0}" and not the first argument.
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{') {
      size_t end = format.find('}', i);
      size_t j = i + 1;
      size_t index = 0;
      // False for "{}" and for a brace that is not closed; both are copied as written.
      bool digits = j < end && end != std::string_view::npos;
      for (; digits && j < end; ++j) {
        if (format[j] < '0' || format[j] > '9') {
          digits = false;
          break;
        }
        index = index * 10 + static_cast<size_t>(format[j] - '0');
        // Stops the index long before it could overflow: "{1001}" stays as text.
        if (index > 1000) digits = false;
      }
      if (digits && index < args.size()) {
        out += args[index];
        i = end;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string Text(int id) {
  const auto& table = TableQuaroManager::Instance().TextTable;
  return table ? table->GetTextById(id) : std::to_string(id);
}

std::string Text(int id, const std::vector<std::string>& args) { return Format(Text(id), args); }

}  // namespace TextFormat
