#include "engine/PrintfDialect.h"

#include <algorithm>
#include <cstring>

// A small printf of its own, so that text from a definition file never reaches the C
// library as a format. It follows the state machine of the classic Microsoft C runtime:
// flags, width, precision, size prefixes and conversion, in that order; a byte that fits
// none of these where it stands ends the spec and is copied as an ordinary byte.

namespace {

// Names what the byte just read was taken as, not what is expected next. "%-08.3d" passes through
// Percent, Flag, Flag, Width, Dot, Precision and Conversion.
enum class State { Normal, Percent, Flag, Width, Dot, Precision, Size, Conversion };

// Zero is kept apart from Digit because a "0" straight after the percent sign or a flag is itself
// a flag, while inside a width or precision it is a digit.
enum class CharClass { Other, Percent, Dot, Star, Zero, Digit, Flag, Size, Conversion };

CharClass Classify(char ch) {
    switch (ch) {
    case '%':
        return CharClass::Percent;
    case '.':
        return CharClass::Dot;
    case '*':
        return CharClass::Star;
    case '0':
        return CharClass::Zero;
    case '-':
    case '+':
    case ' ':
    case '#':
        return CharClass::Flag;
    case 'I':
    case 'h':
    case 'l':
    case 'w':
        return CharClass::Size;
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
    case 'c':
    // Recognised only to be refused.
    case 's':
    case 'S':
    case 'p':
    case 'n':
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
    case 'C':
    case 'Z':
        return CharClass::Conversion;
    default:
        return ch >= '1' && ch <= '9' ? CharClass::Digit : CharClass::Other;
    }
}

// Normal as the result for a state other than Normal means the byte ends the spec.
State NextState(State state, CharClass cls) {
    if (state == State::Normal) {
        return cls == CharClass::Percent ? State::Percent : State::Normal;
    }
    // Size prefixes and conversions are accepted from every state inside a spec, so "%d", "%.d"
    // and "%hhd" all reach Conversion without cases of their own.
    if (cls == CharClass::Size) {
        return State::Size;
    }
    if (cls == CharClass::Conversion) {
        return State::Conversion;
    }
    switch (state) {
    case State::Percent:
    case State::Flag:
        if (cls == CharClass::Flag || cls == CharClass::Zero) {
            return State::Flag;
        }
        if (cls == CharClass::Digit || cls == CharClass::Star) {
            return State::Width;
        }
        // A second percent sign comes out as Normal here. That is how "%%" prints one sign: the
        // first only opens a spec, the second is copied as an ordinary byte.
        return cls == CharClass::Dot ? State::Dot : State::Normal;
    case State::Width:
        if (cls == CharClass::Digit || cls == CharClass::Zero) {
            return State::Width;
        }
        return cls == CharClass::Dot ? State::Dot : State::Normal;
    case State::Dot:
        return cls == CharClass::Digit || cls == CharClass::Zero || cls == CharClass::Star
                   ? State::Precision
                   : State::Normal;
    case State::Precision:
        return cls == CharClass::Digit || cls == CharClass::Zero ? State::Precision : State::Normal;
    // Reached after a size prefix, where only another prefix or a conversion may follow.
    // FormatTwoWords sets the state back to Normal after a conversion, so Conversion is not passed
    // in.
    default:
        return State::Normal;
    }
}

struct ConversionSpec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool leadZero = false;
    bool int64 = false;
    bool shortInt = false;
    bool wide = false;
    uint64_t width = 0;
    int64_t precision = -1; // negative: none given
};

// Appends one decimal digit and clamps at once. The field stays small enough between calls that
// the multiplication by ten cannot overflow 64 bits.
uint64_t AddDigit(uint64_t field, char digit) {
    return std::min(field * 10 + static_cast<uint64_t>(digit - '0'), FIELD_LIMIT);
}

// Hands out the low word, then the high word, each once; a third request fails. "%d %d" therefore
// prints the two words as separate numbers, "%I64d" joins them into one, and "%*d" spends the low
// word on the width.
class ArgumentWords {
public:
    ArgumentWords(uint32_t low, uint32_t high) : m_words{low, high} {}

    bool Take(uint32_t& word) {
        if (m_next == 2) {
            return false;
        }
        word = m_words[m_next++];
        return true;
    }

private:
    uint32_t m_words[2];
    int m_next = 0;
};

// Keeps the first MAX_FORMATTED_TEXT bytes and counts all of them, so an overlong result
// is measured without ever being built.
class TextSink {
public:
    void Repeat(char ch, uint64_t count) {
        // m_size goes on counting past the buffer, so this test must come before the subtraction
        // and the pointer arithmetic below it.
        if (m_size < MAX_FORMATTED_TEXT) {
            std::memset(m_buffer + m_size, ch,
                        std::min<uint64_t>(count, MAX_FORMATTED_TEXT - m_size));
        }
        Grow(count);
    }

    void Put(char ch) { Repeat(ch, 1); }

    void Append(const char* bytes, size_t count) {
        if (m_size < MAX_FORMATTED_TEXT) {
            std::memcpy(m_buffer + m_size, bytes,
                        std::min<uint64_t>(count, MAX_FORMATTED_TEXT - m_size));
        }
        Grow(count);
    }

    uint64_t Size() const { return m_size; }

    // The text up to its first zero byte; only valid while Size() fits the buffer.
    std::string_view Text() const {
        return std::string_view(m_buffer, std::find(m_buffer, m_buffer + m_size, '\0') - m_buffer);
    }

private:
    void Grow(uint64_t count) {
        // The count saturates instead of wrapping: a wrapped total could look short enough to pass
        // the final length check.
        constexpr uint64_t limit = UINT64_MAX / 2;
        m_size = count > limit - m_size ? limit : m_size + count;
    }

    char m_buffer[MAX_FORMATTED_TEXT];
    uint64_t m_size = 0;
};

// Writes the digits of value backwards, ending just before end; returns their count.
size_t WriteDigits(uint64_t value, unsigned base, bool upper, char* end) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* p = end;
    do {
        *--p = digits[value % base];
        value /= base;
    } while (value != 0);
    return static_cast<size_t>(end - p);
}

// Takes spec by value because it fills in the default precision and may drop the zero flag. The
// output is put together from up to four parts: padding, sign or base prefix, precision zeros and
// digits.
FormatStatus ConvertInteger(char conversion, ConversionSpec spec, ArgumentWords& words,
                            TextSink& sink) {
    const bool isSigned = conversion == 'd' || conversion == 'i';
    uint32_t lowWord = 0;
    if (!words.Take(lowWord)) {
        return FormatStatus::TooManyWords;
    }
    uint64_t bits = lowWord;
    // The 64-bit prefix wins over "h" when a spec carries both.
    if (spec.int64) {
        uint32_t highWord = 0;
        if (!words.Take(highWord)) {
            return FormatStatus::TooManyWords;
        }
        bits |= static_cast<uint64_t>(highWord) << 32;
    } else if (spec.shortInt) {
        // Only the low 16 bits count: a word of 0xFFFF prints as -1 with "%hd" and as 65535 with
        // "%hu".
        bits = isSigned ? static_cast<uint64_t>(static_cast<int16_t>(lowWord))
                        : static_cast<uint16_t>(lowWord);
    } else if (isSigned) {
        // Sign extension lets the one 64-bit test below serve all sizes: 0xFFFFFFFF becomes -1 for
        // "%d" but stays 4294967295 for "%u".
        bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(lowWord)));
    }

    const bool negative = isSigned && static_cast<int64_t>(bits) < 0;
    // Negating in unsigned arithmetic is defined even for the lowest 64-bit value, whose magnitude
    // has no signed form.
    const uint64_t magnitude = negative ? 0 - bits : bits;

    // With no precision given, at least one digit is printed; an explicit precision switches off
    // zero padding, so "%05.2d" of 7 gives three spaces and "07".
    if (spec.precision < 0) {
        spec.precision = 1;
    } else {
        spec.leadZero = false;
    }

    char digitBuffer[24]; // 22 octal digits at most
    char* const digitEnd = digitBuffer + sizeof digitBuffer;
    size_t digitCount = 0;
    // Zero with an explicit precision of 0 yields no digits at all, leaving just the sign and
    // padding, if there are any.
    if (magnitude != 0 || spec.precision != 0) {
        const unsigned base = conversion == 'o'                          ? 8
                              : (conversion == 'x' || conversion == 'X') ? 16
                                                                         : 10;
        digitCount = WriteDigits(magnitude, base, conversion == 'X', digitEnd);
    }
    uint64_t precisionZeros =
        static_cast<uint64_t>(spec.precision) > digitCount ? spec.precision - digitCount : 0;
    const char* const digits = digitEnd - digitCount;
    // "#" makes an octal number start with 0, even one printed without digits.
    if (conversion == 'o' && spec.alternate && precisionZeros == 0 &&
        (digitCount == 0 || digits[0] != '0')) {
        precisionZeros = 1;
    }

    char prefix[2];
    size_t prefixLength = 0;
    if (isSigned) {
        if (negative) {
            prefix[prefixLength++] = '-';
        } else if (spec.plus) {
            prefix[prefixLength++] = '+';
        } else if (spec.space) {
            prefix[prefixLength++] = ' ';
        }
    } else if ((conversion == 'x' || conversion == 'X') && spec.alternate && magnitude != 0) {
        // A zero value gets no prefix, so "%#x" of 0 is "0". The letter follows the conversion:
        // "%#X" of 255 gives "0XFF".
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = conversion;
    }

    // For "%+06d" of 42 the body is the sign and two digits, 3 in all, which leaves 3 for padding
    // and gives "+00042".
    const uint64_t bodyLength = prefixLength + precisionZeros + digitCount;
    const uint64_t padding = spec.width > bodyLength ? spec.width - bodyLength : 0;
    // Spaces go before the prefix but zeros after it, so a sign stays in front of the number. The
    // "-" flag overrides "0".
    if (!spec.left && !spec.leadZero) {
        sink.Repeat(' ', padding);
    }
    sink.Append(prefix, prefixLength);
    if (!spec.left && spec.leadZero) {
        sink.Repeat('0', padding);
    }
    sink.Repeat('0', precisionZeros);
    sink.Append(digits, digitCount);
    if (spec.left) {
        sink.Repeat(' ', padding);
    }
    return FormatStatus::Ok;
}

// Prints only the low byte of the word. A zero byte is stored and counted like any other; the text
// is cut there when the sink is read. "%03c" of 65 gives "00A".
FormatStatus ConvertCharacter(const ConversionSpec& spec, ArgumentWords& words, TextSink& sink) {
    uint32_t word = 0;
    if (!words.Take(word)) {
        return FormatStatus::TooManyWords;
    }
    // The "0" flag pads a character with zeros too; precision plays no part.
    const uint64_t padding = spec.width > 1 ? spec.width - 1 : 0;
    if (!spec.left) {
        sink.Repeat(spec.leadZero ? '0' : ' ', padding);
    }
    sink.Put(static_cast<char>(word & 0xFF));
    if (spec.left) {
        sink.Repeat(' ', padding);
    }
    return FormatStatus::Ok;
}

FormatStatus Convert(char conversion, const ConversionSpec& spec, ArgumentWords& words,
                     TextSink& sink) {
    switch (conversion) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        return ConvertInteger(conversion, spec, words, sink);
    case 'c':
        // Only the "w" prefix marks a character as wide; "l" sets nothing, so "%lc" prints like
        // "%c".
        return spec.wide ? FormatStatus::Unsupported : ConvertCharacter(spec, words, sink);
    default:
        return FormatStatus::Unsupported;
    }
}

// The result is widened to 64 bits so that a width of -2147483648 can still be negated.
int64_t SignedWord(uint32_t word) {
    return static_cast<int32_t>(word);
}

} // namespace

// Any status other than Ok leaves out empty, because it is cleared first and assigned only at the
// end. For the same reason format must not view out's own storage. A spec still open when the
// format ends prints nothing.
FormatStatus FormatTwoWords(std::string_view format, uint32_t low, uint32_t high,
                            std::string& out) {
    out.clear();
    format = format.substr(0, format.find('\0')); // a C format ends at its terminator

    ArgumentWords words(low, high);
    TextSink sink;
    ConversionSpec spec;
    State state = State::Normal;

    for (size_t i = 0; i < format.size(); ++i) {
        const char ch = format[i];
        state = NextState(state, Classify(ch));
        switch (state) {
        case State::Normal:
            sink.Put(ch);
            break;
        case State::Percent:
            spec = ConversionSpec{};
            break;
        case State::Flag:
            spec.left |= ch == '-';
            spec.plus |= ch == '+';
            spec.space |= ch == ' ';
            spec.alternate |= ch == '#';
            spec.leadZero |= ch == '0';
            break;
        case State::Width:
            if (ch == '*') {
                uint32_t word = 0;
                if (!words.Take(word)) {
                    return FormatStatus::TooManyWords;
                }
                const int64_t width = SignedWord(word);
                // A negative width from "*" means left alignment with its absolute value: -5 acts
                // like "-5" written in the format.
                spec.left |= width < 0;
                spec.width = static_cast<uint64_t>(width < 0 ? -width : width);
            } else {
                spec.width = AddDigit(spec.width, ch);
            }
            break;
        case State::Dot:
            spec.precision = 0;
            // A dot with nothing after it already means precision 0, so "%.d" equals "%.0d".
            break;
        case State::Precision:
            if (ch == '*') {
                uint32_t word = 0;
                if (!words.Take(word)) {
                    return FormatStatus::TooManyWords;
                }
                // Every negative word becomes -1, the mark for no precision.
                spec.precision = std::max<int64_t>(SignedWord(word), -1);
            } else if (spec.precision >= 0) {
                // Digits after a negative "*" leave the precision unset.
                spec.precision =
                    static_cast<int64_t>(AddDigit(static_cast<uint64_t>(spec.precision), ch));
            }
            break;
        case State::Size:
            if (ch == 'h') {
                spec.shortInt = true;
            } else if (ch == 'w') {
                spec.wide = true;
            } else if (ch == 'I') {
                // The two digits are looked at here and skipped with the prefix, since a digit
                // after a size prefix would end the spec.
                const std::string_view rest = format.substr(i + 1);
                if (rest.starts_with("64")) {
                    spec.int64 = true;
                    i += 2;
                } else if (rest.starts_with("32")) {
                    spec.int64 = false;
                    i += 2;
                } else if (rest.empty() ||
                           std::string_view("diouxX").find(rest[0]) == std::string_view::npos) {
                    // A lone "I" is a size prefix only before an integer conversion.
                    sink.Put(ch);
                    // The bytes that follow are then plain text: "%Is" prints "Is", whereas "%Ix"
                    // prints a 32-bit hex number.
                    state = State::Normal;
                }
            } // "l" keeps 32 bits.
            break;
        case State::Conversion:
            if (FormatStatus status = Convert(ch, spec, words, sink); status != FormatStatus::Ok) {
                return status;
            }
            // Without this reset the percent sign of a spec directly after this one would be
            // copied as text, and in "%dd" the second letter would convert again.
            state = State::Normal;
            break;
        }
    }

    // Must precede Text(), which needs the size to lie within the buffer. Bytes after a zero byte
    // count too.
    if (sink.Size() > MAX_FORMATTED_TEXT) {
        return FormatStatus::TooLong;
    }
    out.assign(sink.Text());
    return FormatStatus::Ok;
}
