#include "platform/UserLanguage.h"

#include <string_view>

namespace {

// Whether a locale names Japanese: "ja", or "ja" followed by "_", "." or "@".
bool NamesJapanese(std::string_view locale) {
    return locale.starts_with("ja") &&
           (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
}

} // namespace

bool LocaleVariablesSayJapanese(const std::function<const char*(const char*)>& getVariable) {
    auto value = [&](const char* name) -> std::string_view {
        const char* text = getVariable(name);
        return text == nullptr ? std::string_view() : std::string_view(text);
    };
    // The locale of messages: the first non-empty of these, as setlocale takes it.
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = value(name);
        if (!locale.empty())
            break;
    }
    // As gettext does, a locale set to C or POSIX keeps its messages untranslated
    // whatever LANGUAGE asks for.
    if (locale == "C" || locale == "POSIX")
        return false;
    std::string_view language = value("LANGUAGE");
    if (!language.empty())
        return NamesJapanese(language.substr(0, language.find(':'))); // a list, best first
    return NamesJapanese(locale);
}
