#pragma once
// TextTable ("text"): every text the player reads, one column per language. Texts are composite
// formats: "{0}", "{1}" stand for the arguments the caller puts in.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/tables/TableBase.h"

// The language texts are shown in. The player profile points it at its Language (derived from
// the device's country); until then, and when nothing is set, it is "zh".
class TextLanguage {
public:
  static void SetSource(std::function<std::string()> source);
  static std::string Current();
};

class TextInfo {
public:
  int32_t Index = 0;  // the text id
  std::string zh, en, ja, pt, ko, de, fr, id, ru, bn, ne, ar, ur, es, hi, fil;

  // The sixteen language columns, in table order, each with its code.
  struct Column {
    std::string_view language;
    std::string TextInfo::*text;
  };
  static const std::array<Column, 16>& Columns();

  // The text in the current language (TextLanguage::Current()).
  std::string Text() const;
  // The column of `language` when it is one of en, ja, pt, ko, de, fr, id, ru, bn, ne, ar, ur, es,
  // hi, fil, else the zh column; an empty text falls back to the en column.
  const std::string& TextFor(std::string_view language) const;
};

class TextTable : public TableBase {
public:
  std::vector<TextInfo> list;

  // The text of `id` in the current language; the id as decimal text when the table lacks it.
  std::string GetTextById(int32_t id) const;
};
