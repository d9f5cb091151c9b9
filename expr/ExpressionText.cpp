#include "expr/ExpressionText.h"

#include <array>

namespace {

enum CharClass : uint8_t {
    OTHER = 0,
    DIGIT = 1,
    HEX_LETTER = 2,
    OPERATOR = 4,
};

// Bytes not listed stay OTHER and so can be part of a name. The string_view leaves out the
// literal's closing NUL, which a loop over the bare array would class as an operator.
constexpr std::array<uint8_t, 256> MakeClasses() {
    std::array<uint8_t, 256> classes{};
    for (char c = '0'; c <= '9'; ++c)
        classes[static_cast<unsigned char>(c)] = DIGIT;
    for (char c = 'a'; c <= 'f'; ++c) {
        classes[static_cast<unsigned char>(c)] = HEX_LETTER;
        classes[static_cast<unsigned char>(c - 'a' + 'A')] = HEX_LETTER;
    }
    for (char c : std::string_view("!%&()*+-/<>^|~"))
        classes[static_cast<unsigned char>(c)] = OPERATOR;
    return classes;
}

constexpr std::array<uint8_t, 256> CLASSES = MakeClasses();

// Where char is signed, a byte from 0x80 up is negative; the cast keeps the index within 0 to 255.
uint8_t ClassOf(char c) {
    return CLASSES[static_cast<unsigned char>(c)];
}

// Names are scanned into a 256-byte buffer: a name that would fill it is no name.
constexpr size_t NAME_BUFFER_SIZE = 256;

// "0x%08X%08X": the value as sixteen upper-case hexadecimal digits.
void AppendHexValue(std::string& out, uint64_t value) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    char text[18] = {'0', 'x'};
    // Fills from the right, lowest four bits first, so leading zeros appear by themselves: 0x1A
    // puts 'A' at index 17, '1' at 16 and '0' in the rest. No NUL is stored, hence the explicit
    // length in the append.
    for (int i = 17; i >= 2; --i, value >>= 4)
        text[i] = DIGITS[value & 0xF];
    out.append(text, sizeof text);
}

} // namespace

bool IsExprDigit(char c) {
    return ClassOf(c) == DIGIT;
}

bool IsExprHexDigit(char c) {
    return ClassOf(c) == DIGIT || ClassOf(c) == HEX_LETTER;
}

int HexDigitNumber(char c) {
    switch (ClassOf(c)) {
    case DIGIT:
        return c - '0';
    case HEX_LETTER:
        // Setting bit 0x20 folds upper case to lower: 'F' (0x46) becomes 'f' (0x66), giving 15.
        return (c | 0x20) - 'a' + 10;
    default:
        return -1;
    }
}

bool IsOperatorCharacter(char c) {
    return ClassOf(c) == OPERATOR;
}

int64_t ScanName(std::string_view text, int64_t pos, std::string& name, bool calls) {
    const int64_t length = static_cast<int64_t>(text.size());
    if (pos < 0 || pos >= length)
        return -1;
    bool started = false;
    int64_t p = pos;
    while (p < length) {
        const char c = text[p];
        if (c == ' ' || IsOperatorCharacter(c) || (calls && c == ',')) {
            if (started)
                return p + 1;
            ++p;
        } else if (started || !IsExprDigit(c)) {
            name.push_back(c);
            started = true;
            if (name.size() >= NAME_BUFFER_SIZE)
                return -1;
            ++p;
        } else {
            // A number: skipped, and so is the one character that ends it.
            ++p;
            if (p < length && (text[p] == 'x' || text[p] == 'X')) {
                ++p;
                while (p < length && IsExprHexDigit(text[p]))
                    ++p;
            } else {
                while (p < length && IsExprDigit(text[p]))
                    ++p;
            }
            if (p < length)
                ++p;
        }
    }
    return started ? length : -1;
}

bool IsCallAfterName(std::string_view text, int64_t next) {
    size_t i = next > 0 ? static_cast<size_t>(next - 1) : 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i < text.size() && text[i] == '(';
}

std::string
RebuildExpression(std::string_view text,
                  const std::function<std::optional<uint64_t>(const std::string&)>& valueOf,
                  bool keepCalls) {
    std::string out;
    out.reserve(text.size() + 32);
    std::string name;
    auto replaceName = [&](char next = '\0') {
        if (keepCalls && next == '(')
            out.append(name);
        else if (const std::optional<uint64_t> value = valueOf(name))
            AppendHexValue(out, *value);
        name.clear();
    };

    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (IsOperatorCharacter(c) || (keepCalls && c == ',')) {
            if (!name.empty())
                replaceName(c);
            out.push_back(c);
            ++i;
        } else if (IsExprDigit(c) && name.empty()) {
            out.push_back(c);
            ++i;
            if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
                out.push_back(text[i++]);
                while (i < text.size() && IsExprHexDigit(text[i]))
                    out.push_back(text[i++]);
            } else {
                while (i < text.size() && IsExprDigit(text[i]))
                    out.push_back(text[i++]);
            }
        } else {
            name.push_back(c);
            ++i;
        }
    }
    if (!name.empty())
        replaceName();
    return out;
}
