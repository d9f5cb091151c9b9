/*
 * Hands the locale check a lookup into the process environment.
 */
#include "platform/UserLanguage.h"

#include <cstdlib>

bool UserReadsJapanese() {
    return LocaleVariablesSayJapanese([](const char* name) { return std::getenv(name); });
}
