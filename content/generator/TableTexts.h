#pragma once
// The check that every text of the text table can be drawn in its own language: each character of
// each of the sixteen columns must have a glyph in the base face or in a face of that language
// (runtime/render/LanguageFonts.h), or the player sees an empty box.
#include <string>
#include <vector>

namespace content {

// `textTable`: the text table's JSON; `fontFiles`: the font files the build ships (matched by file
// name). One problem per text and column that cannot be drawn, naming the text, the column and
// the characters; a face the build does not ship is a problem too.
std::vector<std::string> CheckTableTexts(const std::string& textTable, const std::vector<std::string>& fontFiles);

}  // namespace content
