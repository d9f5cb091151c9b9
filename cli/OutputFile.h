#pragma once

#include "cli/Terminal.h"
#include "platform/ReplaceFileContents.h"

#include <string>
#include <string_view>

// Writes the result bytes where -o says: "-" and /dev/stdout are standard output, any
// other path is replaced as a whole (see ReplaceFileContents).
CFileWriteResult WriteOutputFile(const std::string& path, std::string_view bytes);

// The failure as a person reads it, in the terminal's language (UTF-8, one line, the
// path with its control characters escaped).
std::string FileWriteFailureText(const CFileWriteFailure& failure, const CTerminal& terminal);
