#pragma once

#include <string>
#include <string_view>

// Writes the result bytes where -o says: "-" and /dev/stdout are standard output, any
// other path is replaced as a whole (see ReplaceFileContents). False with a one-line
// reason on failure.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error);
