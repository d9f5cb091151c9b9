#pragma once

#include <QString>

// Where the Qt dialog keeps the two remembered paths; the rule itself is the
// presenter's (ui/presenter/SettingsLocation.h).

QString SettingsPathBeside(const QString& modulePath);

// The per-user file: $XDG_CONFIG_HOME/wib2/wib2.ini, ~/.config when the variable
// is unset or not an absolute path.
QString UserSettingsPath();

QString ChooseSettingsPath(const QString& besidePath, bool folderWritable, const QString& userPath);

// The settings file of the dialog: always the per-user file, so that an installed
// program never writes beside itself. A file that an earlier version kept beside the
// executable is copied there once, when the user has none yet, so nothing is lost.
QString DefaultSettingsPath();
