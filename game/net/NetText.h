#pragma once
// Texts on their way between the wire and the logs.
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "protocol/Protocol.h"

namespace NetText {

// The keys never quoted in a log: the withdrawal request's personal account details, and the
// player's id, which is all the server asks of whoever acts as that player (in every request,
// and in the registration's answer).
inline constexpr std::string_view kPersonalKeys[] = {
    protocol::key::kPersonal[0], protocol::key::kPersonal[1], protocol::key::kPersonal[2],
    protocol::key::kPersonal[3], protocol::key::kAppUuid,      protocol::key::kRegister[0]};
static_assert(std::size(protocol::key::kPersonal) == 4, "every personal key is listed above");

// The bytes of an answer read as UTF-8: every byte sequence that is not valid UTF-8 becomes
// U+FFFD, so the text is always valid (the JSON reader refuses invalid text as a whole).
std::string DecodeUtf8(std::string_view bytes);

// The text with the value of every personal key replaced by "***" (null values stay null, they
// tell nothing). JSON text is rewritten through the JSON reader, so any spelling of a key is
// found; text that is not JSON (a cut-off or damaged body) is scanned for the plain keys.
std::string RedactPersonal(std::string_view text);

// At most `limit` bytes of `text` for a log line, with a note of how much was left out; a log
// must not grow by a megabyte because a server answered with one.
std::string Clip(std::string_view text, std::size_t limit = 4096);

// RedactPersonal, then Clip: what every log line quotes of a request or an answer.
std::string ForLog(std::string_view text);

}  // namespace NetText
