#pragma once
// Texts of the text table are composite formats: "{0}", "{1}" stand for arguments. A placeholder
// without an argument stays as written; "{{" and "}}" are literal braces.
#include <string>
#include <string_view>
#include <vector>

namespace TextFormat {
std::string Format(std::string_view format, const std::vector<std::string>& args);
// The text of `id` in the player's language (the id as text while the tables are not loaded).
std::string Text(int id);
// The text of `id` used as a format.
std::string Text(int id, const std::vector<std::string>& args);
}
