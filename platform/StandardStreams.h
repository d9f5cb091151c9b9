#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Writes all bytes, unchanged, to the process's standard output or standard error.
// False when the stream refused them.
bool WriteStandardOutput(std::string_view bytes);
bool WriteStandardError(std::string_view bytes);

// Whether standard error is a terminal (a console on Windows), not a pipe or a file.
bool StandardErrorIsTerminal();

// Reads standard input to its end, or until more than maxBytes have come (bytes then
// holds more than maxBytes, and the rest is left unread). False when it could not be read.
bool ReadStandardInput(std::string& bytes, size_t maxBytes);
