#pragma once
// The Idempotency-Key of one logical request (protocol::idempotency): made once when the request
// is made and sent on each of its attempts, so a server that did the work of a lost answer does
// not do it again.
#include <string>

namespace RequestKey {
// A fresh key, as a quoted string of 19 characters: the time in milliseconds (8 digits) and 64
// random bits (11), in 64 digits that sort in ASCII order, so a server's table of keys grows at
// one end. Drawn from the system's randomness, never from
// the game's seeded engine, so a seeded run plays the same with or without keys.
std::string New();
}  // namespace RequestKey
