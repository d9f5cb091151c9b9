#pragma once

#include <string_view>

// Writes all bytes to a file descriptor. False, with errno set, when a write fails or
// makes no progress.
bool WriteAll(int fd, std::string_view bytes);
