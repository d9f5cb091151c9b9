#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The paths of a --targets-from list: one a line (a CR before the LF is part of no
// path), or each ending in a NUL byte; empty entries are skipped.
std::vector<std::string> SplitTargetList(std::string_view text, bool nulSeparated);

// Reads the list from the file, or from standard input for "-". Empty with the reason
// in error when it cannot be read.
std::optional<std::vector<std::string>> ReadTargetList(const std::string& path, bool nulSeparated,
                                                       std::string& error);
