#include "emit/QuotedString.h"

#include "platform/Utf8Sequence.h"

#include <cstdio>

void AppendQuotedString(std::string& out, std::string_view utf8, bool escapeDelete) {
    out.push_back('"');
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            const size_t length = Utf8SequenceLength(utf8.substr(i));
            if (length == 0) {
                out += "\xEF\xBF\xBD";
            } else {
                out.append(utf8.substr(i, length));
                i += length - 1;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b < 0x20 || (escapeDelete && b == 0x7F)) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}
