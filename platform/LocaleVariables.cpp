/*
 * Lets the first non-empty variable decide alone: with LC_ALL=C, a LANG of ja_JP is not reached.
 */
#include "platform/UserLanguage.h"

#include <string_view>

bool LocaleVariablesSayJapanese(const std::function<const char*(const char*)>& getVariable) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getVariable(name);
        if (value == nullptr || *value == '\0')
            continue;
        std::string_view locale(value);
        locale = locale.substr(0, locale.find(':')); // LANGUAGE is a list, best first
        if (!locale.starts_with("ja"))
            return false;
        // A bare "ja" ends at the size test, before locale[2] is read; "ja_JP" passes, "jam"
        // fails.
        return locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@';
    }
    return false;
}
