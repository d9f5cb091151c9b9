#pragma once

#include <string>

// Where the two remembered paths are kept. Paths are UTF-8.

// Beside the executable: a name ending in a dot and three characters has those
// three replaced by "ini" (wib2.exe -> wib2.ini); any other name gets ".ini"
// appended (wib2 -> wib2.ini), since cutting three characters off a name without
// such an extension would mangle it.
std::string SettingsPathBeside(const std::string& modulePath);

// The file beside the executable, unless it is absent and its folder cannot be
// written (an installed program): then the per-user file.
std::string ChooseSettingsPath(const std::string& besidePath, bool besideExists,
                               bool folderWritable, const std::string& userPath);
