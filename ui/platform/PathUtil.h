#pragma once

#include <string>

// True when a file or folder of that name exists.
bool PathFileExists(const std::string& path);

// The running executable's full path (empty when the system does not tell).
std::string GetModuleFileName();
