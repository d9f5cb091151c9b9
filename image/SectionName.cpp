/*
 * Escapes a name byte by byte and stops once the text is too long, so a huge name costs little.
 */
#include "image/SectionName.h"

#include "platform/InputLimits.h"

std::string PrintableSectionName(std::string_view name) {
    static const char HEX[] = "0123456789ABCDEF";
    constexpr std::string_view CUT = "...";
    std::string text;
    size_t whole = 0; // length of text when the cut marker still fits after it
    for (const char byte : name) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7F && c != '\\')
            text.push_back(byte);
        else
            text += {'\\', 'x', HEX[c >> 4], HEX[c & 15]};
        if (text.size() > MAX_PRINTED_SECTION_NAME)
            return text.substr(0, whole) + std::string(CUT);
        // Recorded only after a complete character or escape, so the cut cannot leave half of a
        // \xHH.
        if (text.size() + CUT.size() <= MAX_PRINTED_SECTION_NAME)
            whole = text.size();
    }
    return text;
}
