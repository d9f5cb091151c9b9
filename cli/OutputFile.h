#pragma once

#include <string>
#include <string_view>

// Writes the bytes to path. A regular file (or a new one) is replaced through a
// temporary file in the same folder, so a failure leaves the old file as it was;
// a device or FIFO is written directly and never replaced; "-" is standard output.
// False with a one-line reason on failure.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error);

// Writes all bytes to a file descriptor. False with errno set on failure.
bool WriteAll(int fd, std::string_view bytes);
