#pragma once
// The checks the bundle tool runs on table files before it packs them, so a broken table stops
// the build instead of a player's game.
#include <string>
#include <string_view>
#include <vector>

// The problems found in the table file `key` ("level.json"), each naming table, row and field;
// empty when the file is sound. Files whose name is not one of the five tables are not checked.
std::vector<std::string> CheckTableFile(const std::string& key, std::string_view text);
