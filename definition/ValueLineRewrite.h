#pragma once

#include <map>
#include <string>
#include <string_view>

// The definition text with the VALUE of some entries replaced, every other byte as it
// was: comments, blank lines, order, line ends and CP932 text. The names are matched
// as the reader matches them (ASCII case folded; the first section of a name is the
// entry); within that section the last VALUE line, the one the reader keeps, changes.
// Names with no such line are left out of the text and returned in missing.
std::string ReplaceEntryValues(std::string_view text,
                               const std::map<std::string, std::string>& values,
                               std::string& missing);
// The same for another key of the entries' sections (the second syntax's MASK).
std::string ReplaceEntryKeys(std::string_view text, std::string_view key,
                             const std::map<std::string, std::string>& values,
                             std::string& missing);
