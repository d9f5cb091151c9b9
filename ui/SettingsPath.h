#pragma once

#include <QString>

// Where the two remembered paths are kept.
//
// Beside the executable: a name ending in a dot and three characters has those
// three replaced by "ini" (wib2.exe -> wib2.ini); any other name gets ".ini"
// appended (wib2 -> wib2.ini), since cutting three characters off a name without
// such an extension would mangle it.
QString SettingsPathBeside(const QString& modulePath);

// The per-user file: $XDG_CONFIG_HOME/wib2/wib2.ini, ~/.config when the variable
// is unset or not an absolute path.
QString UserSettingsPath();

// The file beside the executable, unless it is absent and its folder cannot be
// written (an installed program): then the per-user file.
QString ChooseSettingsPath(const QString& besidePath, bool besideExists, bool folderWritable,
                           const QString& userPath);

// The settings file of the running executable.
QString DefaultSettingsPath();

// Creates the folder of a settings file that is about to be written.
void PrepareSettingsFolder(const QString& settingsPath);
