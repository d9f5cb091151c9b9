#pragma once

#include <string>

// True when both paths name one existing file, however they are spelled (links,
// "./", another case on Windows). The paths are UTF-8.
bool IsSameFile(const std::string& first, const std::string& second) noexcept;
