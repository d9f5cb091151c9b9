#pragma once

#include <functional>

// Whether the user reads Japanese: on Linux LANGUAGE, else the first non-empty of
// LC_ALL, LC_MESSAGES and LANG (a locale set to C or POSIX, as gettext has it, is
// English whatever LANGUAGE says), taken from the environment so that it holds without
// the locale being installed; on Windows the user's interface language.
bool UserReadsJapanese();

// The environment rule on its own: looks the variables up through getVariable (null for
// an unset one) and answers whether the one that decides names Japanese ("ja", or "ja"
// followed by "_", "." or "@"; of LANGUAGE's list only the first name counts).
bool LocaleVariablesSayJapanese(const std::function<const char*(const char*)>& getVariable);
