#pragma once
// What became of each logical request to the server (all its attempts together): whether an
// answer came and its result code. The built-in player listens to count the paying requests it
// made against what the server's ledger holds; nothing else does, and without a listener it costs
// nothing.
#include <functional>
#include <string>

#include "protocol/Protocol.h"

struct RequestOutcome {
  protocol::Operation op = protocol::Operation::Logon;
  std::string key;      // its Idempotency-Key; empty for the reads
  bool answered = false;  // an answer came that could be read (of any result code)
  std::string resCode;  // the answer's result code; empty when none came or it had none
};

namespace RequestWatch {
using Listener = std::function<void(const RequestOutcome&)>;
// One listener at a time; an empty one stops listening.
void Listen(Listener listener);
// Called once per logical request, when its last attempt is over.
void Heard(const RequestOutcome& outcome);
}  // namespace RequestWatch
