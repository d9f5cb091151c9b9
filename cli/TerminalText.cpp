/*
 * Converts to UTF-8, then drops each CR that stands right before an LF; a lone CR stays, so
 * "a\r\nb\rc" becomes "a\nb\rc".
 */
#include "cli/TerminalText.h"

#include "platform/TextCodec.h"

std::string ToTerminalText(std::string_view cp932) {
    std::string utf8 = Cp932ToUtf8(cp932);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
            continue;
        out.push_back(utf8[i]);
    }
    return out;
}
