/*
 * Picks the wording of a text record for the current language. The language comes from a
 * replaceable callback that is asked on each lookup, so a change of language shows at the next
 * request.
 */
#include "game/tables/TextTable.h"

#include <utility>

namespace {
// Being local to the function, the callback is built on first use, so it can be set even during
// the start-up of other static objects.
std::function<std::string()>& LanguageSource() {
  static std::function<std::string()> source;
  return source;
}
}  // namespace

void TextLanguage::SetSource(std::function<std::string()> source) { LanguageSource() = std::move(source); }

std::string TextLanguage::Current() {
  const auto& source = LanguageSource();
  return source ? source() : std::string("zh");
}

// An unknown language code stays on zh. If the chosen column is empty, en is returned, even when
// that is empty too. The reference belongs to this record.
const std::string& TextInfo::TextFor(std::string_view language) const {
  const std::string* chosen = &zh;
  const std::pair<std::string_view, const std::string*> columns[] = {
      {"en", &en}, {"ja", &ja}, {"pt", &pt}, {"ko", &ko}, {"de", &de}, {"fr", &fr}, {"id", &id}, {"ru", &ru},
      {"bn", &bn}, {"ne", &ne}, {"ar", &ar}, {"ur", &ur}, {"es", &es}, {"hi", &hi}, {"fil", &fil}};
  for (const auto& [code, column] : columns)
    if (code == language) chosen = column;
  return chosen->empty() ? en : *chosen;
}

std::string TextInfo::Text() const { return TextFor(TextLanguage::Current()); }

// An unknown id comes back as its own digits, so 1234 shows as "1234" and nothing is logged.
std::string TextTable::GetTextById(int32_t textId) const {
  for (const auto& info : list)
    if (info.Index == textId) return info.Text();
  return std::to_string(textId);
}
