#include "cli/Terminal.h"

#include "cli/TerminalText.h"
#include "messages/MessageCatalog.h"
#include "platform/ConsoleText.h"
#include "platform/StandardStreams.h"

#include <vector>

std::string CTerminal::Text(std::string_view utf8) const {
    return m_keepUtf8 ? std::string(utf8) : ToConsoleText(utf8);
}

std::string CTerminal::SystemMessage(std::string_view cp932) const {
    // Goes from CP932 to UTF-8 first, since Text expects UTF-8.
    return Text(ToTerminalText(cp932) + "\n");
}

std::string CTerminal::Phrase(MessageId id,
                              std::initializer_list<std::string_view> utf8Details) const {
    const std::vector<std::string> details(utf8Details.begin(), utf8Details.end());
    return Phrase(id, details);
}

std::string CTerminal::Phrase(MessageId id, std::span<const std::string> utf8Details) const {
    // The text is converted before the details go in, so that they stay as typed.
    return FillPlaceholders(ToTerminalText(MessageText(id, m_language)), utf8Details);
}

void CTerminal::Error(std::string_view utf8) const {
    ErrorText("wib2-cli: " + std::string(utf8) + "\n");
}

void CTerminal::Error(MessageId id, std::initializer_list<std::string_view> utf8Details) const {
    Error(Phrase(id, utf8Details));
}

bool CTerminal::ErrorText(std::string_view utf8) const {
    return WriteStandardError(Text(utf8));
}

bool CTerminal::OutputText(std::string_view utf8) const {
    return WriteStandardOutput(Text(utf8));
}

bool CTerminal::OutputBytes(std::string_view bytes) const {
    return WriteStandardOutput(bytes);
}

bool CTerminal::ErrorBytes(std::string_view bytes) const {
    return WriteStandardError(bytes);
}
