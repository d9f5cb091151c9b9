#pragma once

#include <string>

// True when a file or folder of that name exists. Named after the Windows call whose
// meaning the desktop application keeps. The path is UTF-8 on Windows.
bool PathFileExists(const std::string& path);

// True when a folder of that name exists (or a link to one).
bool PathIsFolder(const std::string& path);
