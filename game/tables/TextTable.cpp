/*
 * Finds a text by its id and picks the column for the current language. The language comes from
 * one process-wide function, asked again at each lookup, so a change shows in the next text
 * fetched.
 */
#include "game/tables/TextTable.h"

#include <utility>

namespace {
std::function<std::string()>& LanguageSource() {
  static std::function<std::string()> source;
  return source;
}
}  // namespace

void TextLanguage::SetSource(std::function<std::string()> source) { LanguageSource() = std::move(source); }

std::string TextLanguage::Current() {
  // Calling an empty std::function throws, so the default answers until a source is set.
  const auto& source = LanguageSource();
  return source ? source() : std::string("zh");
}

const std::array<TextInfo::Column, 16>& TextInfo::Columns() {
  static const std::array<Column, 16> columns = {{{"zh", &TextInfo::zh}, {"en", &TextInfo::en}, {"ja", &TextInfo::ja},
                                                  {"pt", &TextInfo::pt}, {"ko", &TextInfo::ko}, {"de", &TextInfo::de},
                                                  {"fr", &TextInfo::fr}, {"id", &TextInfo::id}, {"ru", &TextInfo::ru},
                                                  {"bn", &TextInfo::bn}, {"ne", &TextInfo::ne}, {"ar", &TextInfo::ar},
                                                  {"ur", &TextInfo::ur}, {"es", &TextInfo::es}, {"hi", &TextInfo::hi},
                                                  {"fil", &TextInfo::fil}}};
  return columns;
}

// The result refers into this record and lasts only as long as it. With an empty de column, "de"
// gives en; an unlisted "it" gives zh, or en if zh is empty.
const std::string& TextInfo::TextFor(std::string_view language) const {
  const std::string* chosen = &zh;  // any language without a column of its own reads zh
  for (const Column& column : Columns())
    if (column.language == language) chosen = &(this->*column.text);
  return chosen->empty() ? en : *chosen;
}

std::string TextInfo::Text() const { return TextFor(TextLanguage::Current()); }

std::string TextTable::GetTextById(int32_t textId) const {
  // With duplicate ids the first record wins. A missing id 1203 comes back as "1203".
  for (const auto& info : list)
    if (info.Index == textId) return info.Text();
  return std::to_string(textId);
}
