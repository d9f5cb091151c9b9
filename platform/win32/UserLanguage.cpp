/*
 * Compares only the primary language of the Windows display language, ignoring region.
 */
#include "platform/UserLanguage.h"

#include <windows.h>

bool UserReadsJapanese() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}
