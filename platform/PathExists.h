#pragma once

#include <string>

// True when a file or folder of that name exists. Named after the Windows call whose
// meaning the desktop application keeps.
bool PathFileExists(const std::string& path);
