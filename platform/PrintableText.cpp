#include "platform/PrintableText.h"

#include "platform/Utf8Sequence.h"

namespace {

// The length of the character at the start of text that the form shows as it stands, 0
// when its first byte is to be escaped.
size_t KeptLength(std::string_view text, PrintableForm form) {
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return lead >= 0x20 && lead < 0x7F && (form == PrintableForm::Utf8Text || lead != '\\');
    if (form == PrintableForm::AsciiBytes)
        return 0;
    const size_t length = Utf8SequenceLength(text);
    // U+0080 to U+009F are C1 controls, which some terminals obey.
    if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0)
        return 0;
    return length;
}

} // namespace

std::string PrintableText(std::string_view text, PrintableForm form, size_t maxLength) {
    static const char HEX[] = "0123456789ABCDEF";
    constexpr std::string_view CUT = "...";
    std::string shown;
    size_t whole = 0; // length of shown when the cut marker still fits after it
    while (!text.empty()) {
        const size_t kept = KeptLength(text, form);
        if (kept > 0) {
            shown.append(text.substr(0, kept));
            text.remove_prefix(kept);
        } else {
            const unsigned char c = static_cast<unsigned char>(text[0]);
            shown += {'\\', 'x', HEX[c >> 4], HEX[c & 15]};
            text.remove_prefix(1);
        }
        if (shown.size() > maxLength)
            return shown.substr(0, whole) + std::string(CUT);
        if (maxLength >= CUT.size() && shown.size() <= maxLength - CUT.size())
            whole = shown.size();
    }
    return shown;
}
