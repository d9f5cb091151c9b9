/*
 * Sends text to the standard streams by two routes: the text calls convert UTF-8 through Text, the
 * byte calls pass their input on as it is. Text must be converted once, so a string from Text or
 * SystemMessage belongs in ErrorBytes, not ErrorText.
 */
#include "cli/Terminal.h"

#include "cli/TerminalText.h"
#include "platform/ConsoleText.h"
#include "platform/StandardStreams.h"

std::string CTerminal::Text(std::string_view utf8) const {
    return m_keepUtf8 ? std::string(utf8) : ToConsoleText(utf8);
}

std::string CTerminal::SystemMessage(std::string_view cp932) const {
    // Goes from CP932 to UTF-8 first, since Text expects UTF-8.
    return Text(ToTerminalText(cp932) + "\n");
}

void CTerminal::Error(std::string_view utf8) const {
    ErrorText("wib2-cli: " + std::string(utf8) + "\n");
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
