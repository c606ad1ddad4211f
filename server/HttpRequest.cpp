/*
 * Looks up request headers by exact lower-case name; the first match wins.
 */
#include "server/HttpRequest.h"

namespace server::http {

std::string_view Request::Find(std::string_view lowerName) const {
  for (const Header& h : headers)
    if (h.name == lowerName) return h.value;
  return {};
}

}  // namespace server::http
