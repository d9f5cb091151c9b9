#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How much of text from outside is shown as it stands.
enum class PrintableForm {
    // A path or a name of the user's own: UTF-8 characters stay, control characters
    // (below U+0020, DEL, U+0080 to U+009F) and bytes of no well-formed UTF-8 do not.
    Utf8Text,
    // Bytes read from a file (a section name): printable ASCII stays, but the backslash
    // and every other byte do not.
    AsciiBytes,
};

// Text from outside as it may be shown to a person (a terminal line, a message box, a
// comment): what the form does not keep becomes \xHH, byte by byte, so that no name can
// move a terminal's cursor, set its title or start a line of its own. Text longer than
// maxLength bytes once escaped is cut at a whole character or escape and ends in "...".
// Machine output (JSON, result text) takes the bytes as they are instead.
std::string PrintableText(std::string_view text, PrintableForm form,
                          size_t maxLength = std::string::npos);
