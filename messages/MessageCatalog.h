#pragma once

#include "messages/Language.h"
#include "messages/MessageId.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// One message of the system: its identifier, a stable machine-readable code, the
// Japanese text (CP932, the program's own bytes) and the English text (ASCII). A text
// may hold the placeholders %d and %s, which FormatMessage fills with details in order.
struct CMessageText {
    MessageId id;
    std::string_view code;
    std::string_view japanese;
    std::string_view english;
};

// Every message, in the order of MessageId.
std::span<const CMessageText> MessageCatalog();

// The text of a message in a language, placeholders unfilled.
std::string_view MessageText(MessageId id, Language language);
// The message's stable code ("pattern-not-found").
std::string_view MessageCode(MessageId id);

// The message's text with each %d or %s replaced by the next detail, taken as it
// stands (never read as a format); details beyond the text's placeholders are left out
// and placeholders beyond the details become empty. CP932.
std::string FormatMessage(MessageId id, Language language,
                          std::initializer_list<std::string_view> details = {});
// The same, with details gathered at run time.
std::string FormatMessage(MessageId id, Language language, std::span<const std::string> details);
// The placeholders of a message's text, already converted to another encoding that
// keeps ASCII as it is (UTF-8 for a terminal), filled the same way.
std::string FillPlaceholders(std::string_view text, std::span<const std::string> details);
