/*
 * Looks headers up by name in any case: stored names are already in lower case, so only the name
 * asked for is folded, ASCII letters alone.
 */
#include "server/HttpRequest.h"

namespace server::http {

bool Header::Is(std::string_view anyCase) const {
  if (anyCase.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = anyCase[i] >= 'A' && anyCase[i] <= 'Z' ? static_cast<char>(anyCase[i] - 'A' + 'a') : anyCase[i];
    if (c != name[i]) return false;
  }
  return true;
}

std::string_view Request::Find(std::string_view name) const {
  for (const Header& h : headers)
    if (h.Is(name)) return h.value;
  return {};
}

}  // namespace server::http
