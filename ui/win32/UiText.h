#pragma once

#include "messages/MessageCatalog.h"
#include "ui/win32/WideText.h"

#include <string>

// A text of the catalog in the user's language, UTF-16 as the Windows calls take it.
inline std::wstring UiText(MessageId id) {
    return WideFromCp932(std::string(MessageText(id, UserLanguage())));
}
