#pragma once

#include <functional>

// Whether the user reads Japanese: on Linux the first non-empty of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG, taken from the environment so that it holds without the locale
// being installed; on Windows the user's interface language.
bool UserReadsJapanese();

// The environment rule on its own: looks the variables up through getVariable (null for
// an unset one) and answers whether the first non-empty one names Japanese ("ja", or
// "ja" followed by "_", "." or "@"; of LANGUAGE's list only the first name counts).
bool LocaleVariablesSayJapanese(const std::function<const char*(const char*)>& getVariable);
