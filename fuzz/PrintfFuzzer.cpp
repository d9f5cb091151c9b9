// The printf dialect of the [FORMAT] placeholders. Input: eight bytes of value (low
// word, high word), then the whole format. Any format: no crash, no text beyond the
// limit, nothing on refusal. A format of one plain integer conversion, which the C
// library formats the same way, must give the C library's text.
#include "FuzzSupport.h"

#include "engine/PrintfDialect.h"

#include <cstring>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One conversion "%" [-+ #0]* width? (. precision?)? (h | l | I64)? [diouxX] with
// widths and precisions of at most three digits, plain text without "%" around it.
struct CPlainConversion {
    std::string_view before, after;
    std::string spec; // rebuilt from the accepted bytes only, for the C library
    bool int64 = false;
};

bool ParsePlainConversion(std::string_view format, CPlainConversion& plain) {
    const size_t percent = format.find('%');
    if (percent == std::string_view::npos)
        return false;
    plain.before = format.substr(0, percent);
    plain.spec = "%";
    size_t i = percent + 1;
    while (i < format.size() && format[i] != '\0' && std::strchr("-+ #0", format[i]))
        plain.spec.push_back(format[i++]);
    for (int field = 0; field < 2; ++field) {
        if (field == 1) {
            if (i >= format.size() || format[i] != '.')
                break;
            plain.spec.push_back(format[i++]);
        }
        for (int digits = 0; i < format.size() && IsDigit(format[i]); ++digits) {
            if (digits == 3)
                return false;
            plain.spec.push_back(format[i++]);
        }
    }
    if (format.substr(i).starts_with("I64")) {
        plain.int64 = true;
        plain.spec += "ll";
        i += 3;
    } else if (i < format.size() && format[i] == 'h') {
        plain.spec.push_back(format[i++]);
    } else if (i < format.size() && format[i] == 'l') {
        ++i; // 32 bits in the dialect; the C library's "l" would be 64
    }
    if (i >= format.size() || format[i] == '\0' || !std::strchr("diouxX", format[i]))
        return false;
    plain.spec.push_back(format[i++]);
    plain.after = format.substr(i);
    for (std::string_view text : {plain.before, plain.after}) {
        if (text.find('%') != std::string_view::npos || text.find('\0') != std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    uint32_t low = 0, high = 0;
    std::memcpy(&low, data, 4);
    std::memcpy(&high, data + 4, 4);
    const std::string_view format = AsText(data + 8, size - 8);

    std::string out = "stale";
    const FormatStatus status = FormatTwoWords(format, low, high, out);
    if (status != FormatStatus::Ok) {
        FUZZ_CHECK(out.empty());
    } else {
        FUZZ_CHECK(out.size() <= MAX_FORMATTED_TEXT);
        FUZZ_CHECK(out.find('\0') == std::string::npos);
    }

    CPlainConversion plain;
    if (!ParsePlainConversion(format, plain))
        return 0;
    char converted[2048];
    const uint64_t value = static_cast<uint64_t>(high) << 32 | low;
    // The spec holds nothing but flags, digits, a size and an integer conversion.
    const int length = plain.int64
                           ? std::snprintf(converted, sizeof converted, plain.spec.c_str(), value)
                           : std::snprintf(converted, sizeof converted, plain.spec.c_str(), low);
    FUZZ_CHECK(length >= 0 && static_cast<size_t>(length) < sizeof converted);
    std::string expected(plain.before);
    expected.append(converted, static_cast<size_t>(length));
    expected.append(plain.after);
    if (expected.size() > MAX_FORMATTED_TEXT) {
        FUZZ_CHECK(status == FormatStatus::TooLong);
    } else {
        FUZZ_CHECK(status == FormatStatus::Ok);
        FUZZ_CHECK(out == expected);
    }
    return 0;
}
