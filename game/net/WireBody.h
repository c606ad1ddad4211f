#pragma once
// The body text a request sends: the body record written as compact JSON with every underscore
// in a key written as a hyphen ("app_uuid" -> "app-uuid"). Only keys change: a user name or an
// e-mail address with an underscore reaches the server as the player typed it.
#include <string>

#include "runtime/services/Json.h"

namespace WireBody {

// Rewrites the keys of `value` (objects at any depth) in place.
void HyphenateKeys(runtime::json::Json& value);

template <class Body>
std::string Text(const Body& body) {
  runtime::json::Json out;
  runtime::json::WriteValue(out, body);
  HyphenateKeys(out);
  return runtime::json::DumpText(out);
}

}  // namespace WireBody
