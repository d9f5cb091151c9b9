#pragma once

#include <string>

// Where the two remembered paths are kept. Paths are UTF-8.

// Beside the executable: a name ending in a dot and three characters has those
// three replaced by "ini" (wib2.exe -> wib2.ini); any other name gets ".ini"
// appended (wib2 -> wib2.ini), since cutting three characters off a name without
// such an extension would mangle it.
std::string SettingsPathBeside(const std::string& modulePath);

// The file beside the executable when its folder can be written (a portable copy: the
// file is replaced through a temporary file beside it), else the per-user file (an
// installed program), even when a file is left beside it: that one could not be
// written, and new paths would never be remembered.
std::string ChooseSettingsPath(const std::string& besidePath, bool folderWritable,
                               const std::string& userPath);

// Whether the per-user file starts as a copy of the file left beside the executable:
// when the per-user file is the one chosen and the user has none yet.
bool SeedsUserSettings(bool besideExists, bool folderWritable, bool userExists);
