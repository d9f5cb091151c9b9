#include "platform/HexText.h"

std::string HexDigits(uint64_t value, unsigned width) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    char text[16];
    unsigned count = 0;
    do {
        text[count++] = DIGITS[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string out;
    if (width > count)
        out.assign(width - count, '0');
    while (count > 0)
        out += text[--count];
    return out;
}

std::string Hex(uint64_t value, unsigned width) {
    return "0x" + HexDigits(value, width);
}
