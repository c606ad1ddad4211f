#pragma once
// Small helpers the reward screens share.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/core/Ref.h"

class UserData;
class UIQuaroManager;

namespace reward {

// The player record, or none before start-up made it.
const UserData* Record();
UIQuaroManager* Ui();
// A request the player pressed for got no answer (no server, or none reached): the network
// message as a tip, so the press is never met with silence.
inline constexpr int32_t kNoAnswerTextId = 81;
void NoAnswer();

// A button action that calls `method` on `panel` while the panel still lives.
template <class P>
std::function<void()> Call(P* panel, void (P::*method)()) {
  runtime::Ref<P> self(panel);
  return [self, method] {
    if (P* p = self.Get()) (p->*method)();
  };
}

// A float as the invariant culture writes it: "12.5", "0.3", "1500" (shortest text that reads
// back as the same float, never with an exponent).
std::string FloatText(float value);
// Characters (code points) of UTF-8 text.
std::size_t CharacterCount(std::string_view utf8);
// A decimal money text as a float; 0 for text that is not a number.
float ParseMoney(const std::string& text);

}  // namespace reward
