#pragma once

#include "cli/Terminal.h"
#include "platform/Result.h"

#include <string>
#include <string_view>
#include <vector>

// The paths of a --targets-from list: one a line (a CR before the LF is part of no
// path), or each ending in a NUL byte; empty entries are skipped.
std::vector<std::string> SplitTargetList(std::string_view text, bool nulSeparated);

enum class TargetListError {
    NotRead,   // standard input could not be read
    NotOpened, // the file could not be opened
    NulByte,   // a line holds a NUL byte, which no path can (a list of -0 read without it)
    TooLarge,  // more than MAX_TARGET_LIST_BYTES
};

struct CTargetListFailure {
    TargetListError error;
    std::string path; // the list's path, "-" for standard input
    size_t line = 0;  // for NulByte, counting from 1
};

// Reads the list from the file, or from standard input for "-".
CResult<std::vector<std::string>, CTargetListFailure> ReadTargetList(const std::string& path,
                                                                     bool nulSeparated);

// The failure as a person reads it, in the terminal's language (UTF-8, one line).
std::string TargetListFailureText(const CTargetListFailure& failure, const CTerminal& terminal);
