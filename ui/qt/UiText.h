#pragma once

#include "messages/MessageCatalog.h"
#include "platform/TextCodec.h"

#include <QString>

// A text of the catalog in the user's language, as Qt shows it.
inline QString UiText(MessageId id) {
    return QString::fromStdString(Cp932ToUtf8(MessageText(id, UserLanguage())));
}
