#pragma once

#include "messages/MessageId.h"
#include "platform/Result.h"

#include <string>
#include <string_view>
#include <vector>

// The paths of a --targets-from list: one a line (a CR before the LF is part of no
// path), or each ending in a NUL byte; empty entries are skipped.
std::vector<std::string> SplitTargetList(std::string_view text, bool nulSeparated);

// Reads the list from the file, or from standard input for "-". False with the message
// that says why when it cannot be read (its detail is the path).
CResult<std::vector<std::string>, MessageId> ReadTargetList(const std::string& path,
                                                            bool nulSeparated);
