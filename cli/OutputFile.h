#pragma once

#include "cli/Terminal.h"

#include <string>
#include <string_view>

// Writes the result bytes where -o says: "-" and /dev/stdout are standard output, any
// other path is replaced as a whole (see ReplaceFileContents). False with a one-line
// reason on failure, in the terminal's language.
bool WriteOutputFile(const std::string& path, std::string_view bytes, const CTerminal& terminal,
                     std::string& error);
