/*
 * Splits button names and paths into words, maps the words to a role, and picks one button from a
 * list of roles and press counts; text for form fields is chosen by the same word matching. The
 * first rule that matches wins, so the order of the checks settles names that fit several. Nothing
 * is kept between calls: the caller passes the press counts in and has to raise them after a
 * press.
 */
#include "game/autoplay/ButtonChoice.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace autoplay {
namespace {
// Compares whole words, so "ad" does not match "loading"; wanted words must be lower case, as
// NameWords returns them.
bool Any(const std::vector<std::string>& words, std::initializer_list<std::string_view> wanted) {
  for (const auto& w : words)
    for (auto x : wanted)
      if (w == x) return true;
  return false;
}

// Settings, ratings, typing account details and the like: nothing a player needs on the way.
bool IgnoredWord(const std::vector<std::string>& w) {
  return Any(w, {"setting", "settings", "sound", "music", "audio", "bgm", "vibrate", "vibration", "rate", "rating",
                 "review", "appraise", "star", "privacy", "policy", "terms", "language", "info", "help", "guide",
                 "feedback", "toggle", "switch", "input", "edit", "email", "name", "phone", "account"});
}

// Adverts are tested before the other two roles, so "get_x2" (get, x, 2, x2) is an Advert although
// "get" alone would be Take.
ButtonRole RoleOfWords(const std::vector<std::string>& w) {
  if (IgnoredWord(w)) return ButtonRole::Ignore;
  if (Any(w, {"video", "ad", "ads", "advert", "advertisement", "watch", "double", "triple", "multiply", "x2", "x3",
              "x5"}))
    return ButtonRole::Advert;
  if (Any(w, {"close", "back", "cancel", "skip", "no", "later", "exit", "return", "home", "quit", "giveup", "thanks",
              "abandon"}))
    return ButtonRole::Close;
  if (Any(w, {"get", "claim", "collect", "receive", "ok", "confirm", "continue", "next", "yes", "sure", "start",
              "go", "spin", "draw", "lucky", "buy", "unlock", "use", "withdraw", "cash", "free", "open", "take",
              "gift", "reward", "award", "play", "retry", "again", "revive", "submit"}))
    return ButtonRole::Take;
  return ButtonRole::Ignore;
}
}  // namespace

std::vector<std::string> NameWords(std::string_view name) {
  std::vector<std::string> words;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) words.push_back(cur);
    cur.clear();
  };
  for (size_t i = 0; i < name.size(); ++i) {
    // The character tests are undefined for negative values, which a plain char can hold.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c)) {
      flush();
      continue;
    }
    // A non-empty word means the previous character was kept, so i is at least 1 here.
    if (!cur.empty()) {
      const unsigned char p = static_cast<unsigned char>(name[i - 1]);
      const bool lowerToUpper = std::islower(p) && std::isupper(c);
      const bool letterDigit = std::isalpha(p) != std::isalpha(c);
      if (lowerToUpper || letterDigit) flush();
    }
    cur.push_back(static_cast<char>(std::tolower(c)));
  }
  flush();
  // "x2" and friends read as one word too.
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == "x" && std::all_of(words[i + 1].begin(), words[i + 1].end(), ::isdigit))
      words.push_back("x" + words[i + 1]);
  return words;
}

ButtonRole RoleOf(std::string_view name, std::string_view path) {
  const auto own = NameWords(name);
  const ButtonRole role = RoleOfWords(own);
  if (role != ButtonRole::Ignore) return role;
  // A bare name ("Button", "btn1", "BG"): its parents may say what it is ("close/Button"); a bare
  // button on a screen that says nothing else is the screen's way on (a skin cell, an item).
  const bool bare = std::all_of(own.begin(), own.end(), [](const std::string& w) {
    return w == "btn" || w == "button" || w == "bg" || w == "icon" || w == "image" || w == "img" ||
           std::all_of(w.begin(), w.end(), ::isdigit);
  });
  // A name without letters or digits counts as bare too; any other word, even an ignored one such
  // as "sound", settles it without asking the path.
  if (!bare) return ButtonRole::Ignore;
  const auto all = NameWords(path);
  const ButtonRole fromPath = RoleOfWords(all);
  if (fromPath != ButtonRole::Ignore) return fromPath;
  // Ignore from the path means either an ignored word or no known word; only the second becomes
  // Take.
  return IgnoredWord(all) ? ButtonRole::Ignore : ButtonRole::Take;
}

int ChooseButton(const std::vector<ButtonOption>& options, bool watchAds) {
  constexpr int kTriesPerButton = 2;
  const std::array<ButtonRole, 3> order{ButtonRole::Advert, ButtonRole::Take, ButtonRole::Close};
  for (ButtonRole role : order) {
    if (role == ButtonRole::Advert && !watchAds) continue;
    int best = -1;
    for (size_t i = 0; i < options.size(); ++i) {
      if (options[i].role != role || options[i].pressesHere >= kTriesPerButton) continue;
      // The strict comparison keeps the earlier button on a tie and otherwise takes turns: Take
      // buttons pressed 1 and 0 times give the second.
      if (best < 0 || options[i].pressesHere < options[static_cast<size_t>(best)].pressesHere) best = static_cast<int>(i);
    }
    if (best >= 0) return best;
  }
  // Everything tried twice: start over with the closing buttons, then anything that is not ignored.
  for (ButtonRole role : {ButtonRole::Close, ButtonRole::Take, ButtonRole::Advert}) {
    // There is no press limit in this round, so while a closing button exists the other roles are
    // not reached. With adverts refused, a screen of adverts alone gives -1.
    if (role == ButtonRole::Advert && !watchAds) continue;
    int best = -1;
    for (size_t i = 0; i < options.size(); ++i)
      if (options[i].role == role &&
          (best < 0 || options[i].pressesHere < options[static_cast<size_t>(best)].pressesHere))
        best = static_cast<int>(i);
    if (best >= 0) return best;
  }
  return -1;
}

std::string FormText(std::string_view fieldName, bool numbersOnly) {
  const auto w = NameWords(fieldName);
  if (Any(w, {"email", "mail"})) return "autoplay@example.com";
  // Must precede the number rule: "phone_code" gets 55, not the long number.
  if (Any(w, {"area", "code", "prefix"})) return "55";
  // Likewise "account_name" gets digits, because "account" is tested before "name".
  if (numbersOnly || Any(w, {"number", "phone", "tel", "mobile", "account", "card", "cpf", "id"})) return "11987654321";
  if (Any(w, {"name", "holder", "owner"})) return "Auto Player";
  return "autoplay";
}

}  // namespace autoplay
