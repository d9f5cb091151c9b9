/*
 * Feeds tables of formats to FormatTwoWords and checks both the status it returns and the text it
 * writes. The two 32-bit arguments act as a short queue of words: the low one is taken first, an
 * I64 integer conversion takes both, and a "*" takes one for itself. Accepted formats go through
 * ExpectFormats, and refused ones mostly through ExpectRefusals, which also wants the output
 * emptied. The last test generates plain integer specs and compares the results with snprintf
 * instead of a written table.
 */
#include "engine/PrintfDialect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A format, the two words it may draw on and the text it must give. Order matters: with low = 6
// and high = 42, "%*d" reads 6 as the width and 42 as the value.
struct Case {
    std::string format;
    uint32_t low;
    uint32_t high;
    std::string expected;
};

// Runs formats that must be accepted. EXPECT lets the table go on after a mismatch, and the format
// in the message tells which row failed.
void ExpectFormats(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Old text in the output shows that a call replaces it rather than appending. This also
        // covers formats such as "%", where the result is empty.
        std::string out = "stale";
        EXPECT_EQ(FormatTwoWords(c.format, c.low, c.high, out), FormatStatus::Ok) << c.format;
        EXPECT_EQ(out, c.expected) << "format " << c.format;
    }
}

// A format that must be turned down. There is no high word here because ExpectRefusals passes 0
// for it; low matters where a "*" reads it.
struct Refusal {
    std::string format;
    uint32_t low;
    FormatStatus expected;
};

void ExpectRefusals(const std::vector<Refusal>& cases) {
    for (const Refusal& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(FormatTwoWords(c.format, c.low, 0, out), c.expected) << c.format;
        // A refusal leaves no partial text: in "%d%s" the first conversion is fine by itself, yet
        // the output must end up empty.
        EXPECT_EQ(out, "") << c.format;
    }
}

TEST(PrintfDialectTest, TwoWordValueInEverySize) {
    // The value 0x1FFFFFFFE as its low and high word.
    const uint32_t low = 0xFFFFFFFE;
    const uint32_t high = 1;
    // 0x1FFFFFFFE is 8589934590. A single 32-bit conversion sees just 0xFFFFFFFE, which is -2
    // signed and 4294967294 unsigned; two in a row print the low word before the high one.
    ExpectFormats({
        {"%08X", low, high, "FFFFFFFE"},
        {"%I64X", low, high, "1FFFFFFFE"},
        {"%016I64X", low, high, "00000001FFFFFFFE"},
        {"%I64u", low, high, "8589934590"},
        {"%d", low, high, "-2"},
        {"%u", low, high, "4294967294"},
        {"%08X%08X", low, high, "FFFFFFFE00000001"},
        {"%x bytes", low, high, "fffffffe bytes"},
        {"%", low, high, ""},
        {"%%", low, high, "%"},
    });
}

TEST(PrintfDialectTest, SizePrefixes) {
    ExpectFormats({
        {"%hd", 0x12345678, 0, "22136"},
        {"%hu", 0x12345678, 0, "22136"},
        {"%hx", 0x12345678, 0, "5678"},
        {"%hd", 0xFFFF8000, 0, "-32768"},
        {"%hu", 0x0001FFFF, 0, "65535"},
        {"%hI64x", 0x12345678, 1, "112345678"}, // I64 wins over h
        {"%I64hx", 0x12345678, 1, "112345678"},
        {"%lx", 0x12345678, 1, "12345678"},
        {"%llx", 0x12345678, 1, "12345678"},
        {"%hlx", 0x12345678, 1, "5678"},
        {"%I32x", 0x12345678, 1, "12345678"},
        {"%I64I32x", 0x12345678, 1, "12345678"}, // I32 undoes I64
        {"%Ix", 0x12345678, 1, "12345678"},
        {"%wd", 0xFFFFFFFE, 1, "-2"},
        {"%I64d", 0xFFFFFFFE, 0xFFFFFFFF, "-2"},
        {"%I64d", 0, 0x80000000, "-9223372036854775808"},
        {"%I64u", 0xFFFFFFFF, 0xFFFFFFFF, "18446744073709551615"},
        {"%I64o", 0xFFFFFFFF, 0xFFFFFFFF, "1777777777777777777777"},
        {"%I64i", 0x7FFFFFFF, 0, "2147483647"},
        {"%i", 0x80000000, 0, "-2147483648"},
        // A lone "I" before anything but an integer conversion is plain text.
        {"%Iq", 0, 0, "Iq"},
        {"%Ic", 'A', 0, "Ic"},
        {"%I6d", 7, 0, "I6d"},
        {"%I3d", 7, 0, "I3d"},
        {"%I", 0, 0, "I"},
        {"%I64", 0, 0, ""},
    });
}

TEST(PrintfDialectTest, FlagsWidthAndPrecision) {
    // "+" beats the space flag, and both leave unsigned conversions alone. "-" and a precision
    // each switch "0" off, so "%08.3d" pads 005 with spaces. The 0x prefix counts towards the
    // width: "%#08x" of 255 has four zeros, not six. A negative "*" width means left-justified, so
    // -6 acts like "-6". In "%*5d" the width 1 from the word goes on with the digit 5 to 15, hence
    // 14 spaces before the 7.
    ExpectFormats({
        {"%+d", 5, 0, "+5"},
        {"% d", 5, 0, " 5"},
        {"%+ d", 5, 0, "+5"},
        {"%+u", 5, 0, "5"},
        {"% x", 5, 0, "5"},
        {"%-5d|", 42, 0, "42   |"},
        {"%05d", static_cast<uint32_t>(-42), 0, "-0042"},
        {"%-05d|", 42, 0, "42   |"},
        {"%08.3d", 5, 0, "     005"},
        {"%.0d", 0, 0, ""},
        {"%5.0d|", 0, 0, "     |"},
        {"%+.0d", 0, 0, "+"},
        {"%.d", 0, 0, ""},
        {"%#x", 0, 0, "0"},
        {"%#x", 255, 0, "0xff"},
        {"%#X", 255, 0, "0XFF"},
        {"%#08x", 255, 0, "0x0000ff"},
        {"%#o", 8, 0, "010"},
        {"%#o", 0, 0, "0"},
        {"%#.0o", 0, 0, "0"},
        {"%#.3o", 8, 0, "010"},
        {"%*d", 6, 42, "    42"},
        {"%-*d|", static_cast<uint32_t>(-6), 42, "42    |"},
        {"%*d|", static_cast<uint32_t>(-6), 42, "42    |"},
        {"%*5d", 1, 7, std::string(14, ' ') + "7"}, // digits after "*" go on with its width
        {"%.*d", 3, 5, "005"},
        {"%0.*d", static_cast<uint32_t>(-1), 5, "5"},      // negative: no precision
        {"%05.*d", static_cast<uint32_t>(-1), 5, "00005"}, // so "0" stays on
        {"%.*2d", static_cast<uint32_t>(-1), 5, "5"},
    });
}

TEST(PrintfDialectTest, Characters) {
    // The low byte of the word is the character, so 0x141 prints as A (0x41). Width, "-" and "0"
    // apply, while precision and "+" do nothing. A zero character still gets its padding: "%5c|"
    // builds four spaces, the zero byte and the bar, and the cut leaves the four spaces.
    ExpectFormats({
        {"%c", 'A', 0, "A"},
        {"%c", 0x141, 0, "A"},
        {"%5c", 'A', 0, "    A"},
        {"%-3c|", 'A', 0, "A  |"},
        {"%05c", 'A', 0, "0000A"},
        {"%-05c|", 'A', 0, "A    |"},
        {"%.0c", 'A', 0, "A"},
        {"%+c", 'A', 0, "A"},
        {"%lc%hc", 'A', 'B', "AB"},
        {"%I64c%c", 'A', 'B', "AB"}, // a character takes one word whatever its size
        // The text ends at its first zero byte.
        {"%c", 0, 0, ""},
        {"%cabc", 0, 0, ""},
        {"ab%c", 0, 0, "ab"},
        {"%5c|", 0, 0, "    "},
    });
}

TEST(PrintfDialectTest, BytesThatStartNoConversion) {
    // When a byte cannot continue or finish a conversion, what was read since the percent sign is
    // dropped and that byte begins plain text again. Flags must come before the width, so "%5-d"
    // loses "%5" and prints "-d"; a second precision ends "%.3.2d" in the same way.
    ExpectFormats({
        {"%q", 0, 0, "q"},
        {"%5q", 0, 0, "q"},
        {"%300q", 0, 0, "q"}, // a width alone pads nothing
        {"%-", 0, 0, ""},
        {"%5", 0, 0, ""},
        {"%.", 0, 0, ""},
        {"%5%", 0, 0, "%"},
        {"%%d", 0, 0, "%d"},
        {"%d%%", 7, 0, "7%"},
        {"%5-d", 7, 0, "-d"},
        {"%5*d", 7, 0, "*d"},
        {"%.3.2d", 7, 0, ".2d"},
        {"%lq", 0, 0, "q"},
        {"%y", 0, 0, "y"},
        {"100%", 0, 0, "100"},
        {"", 0, 0, ""},
    });
}

// Bytes above 0x7F must come through unchanged, also straight after an unfinished conversion. The
// expected text with 00000ABC is split into two literals because a hex escape takes in all the hex
// digits that follow it, and \x5c would swallow them.
TEST(PrintfDialectTest, DoubleByteTextPassesThrough) {
    // "値" (0x92 0x6C), "表" (0x95 0x5C, trail byte is a backslash), "あ" (0x82 0xA0).
    ExpectFormats({
        {"%d\x92\x6c", 5, 0, "5\x92\x6c"},
        {"\x95\x5c%08X\x82\xa0", 0xABC, 0,
         "\x95\x5c"
         "00000ABC\x82\xa0"},
        {"%\x82\xa0", 0, 0, "\x82\xa0"},
        {"%5\x95\x5c", 0, 0, "\x95\x5c"},
    });
}

TEST(PrintfDialectTest, RefusesConversionsBeyondIntegers) {
    std::vector<Refusal> cases;
    // Strings, floating point, pointers and the %n family each have to be refused without a size
    // prefix; the rows added below combine some of them with prefixes, widths and earlier
    // conversions.
    for (char conversion : std::string("sSpneEfFgGaACZ")) {
        cases.push_back({std::string("%") + conversion, 0, FormatStatus::Unsupported});
    }
    // The w prefix makes a character unsupported, although "%lc" and "%hc" are accepted as
    // ordinary characters.
    cases.push_back({"%wc", 'A', FormatStatus::Unsupported});
    cases.push_back({"%5.2f", 0, FormatStatus::Unsupported});
    cases.push_back({"%ls", 0, FormatStatus::Unsupported});
    cases.push_back({"%I64n", 0, FormatStatus::Unsupported});
    cases.push_back({"%d%s", 0, FormatStatus::Unsupported});
    cases.push_back({"%*s", 0, FormatStatus::Unsupported});
    ExpectRefusals(cases);
}

TEST(PrintfDialectTest, RefusesAThirdWord) {
    // Two words are all there is. "%*.*d" spends both on width and precision and has none left for
    // the value, and "%*I64d" needs 1 + 2 = 3. A "*" asks for its word as soon as it is read, so
    // "%d%d%*q" fails even though q converts nothing.
    ExpectRefusals({
        {"%d%d%d", 0, FormatStatus::TooManyWords},
        {"%*.*d", 1, FormatStatus::TooManyWords},
        {"%I64d%d", 0, FormatStatus::TooManyWords},
        {"%d%I64d", 0, FormatStatus::TooManyWords},
        {"%*I64d", 1, FormatStatus::TooManyWords},
        {"%c%c%c", 'A', FormatStatus::TooManyWords},
        {"%d%d%*q", 0, FormatStatus::TooManyWords},
        // The first problem met wins.
        {"%d%d%d%s", 0, FormatStatus::TooManyWords},
        {"%s%d%d%d", 0, FormatStatus::Unsupported},
    });
}

// 255 bytes is the longest result accepted and 256 is refused, whether the length comes from
// width, precision, plain text or a sum of pieces.
TEST(PrintfDialectTest, LengthLimit) {
    std::string out;
    EXPECT_EQ(FormatTwoWords("%255d", 1, 0, out), FormatStatus::Ok);
    EXPECT_EQ(out, std::string(254, ' ') + "1");
    EXPECT_EQ(FormatTwoWords("%255c", 'A', 0, out), FormatStatus::Ok);
    EXPECT_EQ(out.size(), 255u);
    EXPECT_EQ(FormatTwoWords(std::string(255, 'x'), 0, 0, out), FormatStatus::Ok);
    EXPECT_EQ(out.size(), 255u);
    EXPECT_EQ(FormatTwoWords("%.255I64u", 1, 0, out), FormatStatus::Ok);
    EXPECT_EQ(out, std::string(254, '0') + "1");

    const uint32_t minInt = 0x80000000;
    // The huge widths and precisions do not fit 32 bits, and minInt has no positive counterpart in
    // an int; a count that wrapped round could look small and be accepted. In "%250d%6d" each
    // piece fits, but 250 + 6 = 256 does not.
    ExpectRefusals({
        {"%256d", 1, FormatStatus::TooLong},
        {"%300d", 1, FormatStatus::TooLong},
        {"%2147483648d", 1, FormatStatus::TooLong},
        {"%99999999999d", 1, FormatStatus::TooLong},
        {"%-99999999999999999999999d", 1, FormatStatus::TooLong},
        {"%*d", minInt, FormatStatus::TooLong},
        {"%-*d", minInt, FormatStatus::TooLong},
        {"%.256d", 0, FormatStatus::TooLong},
        {"%.99999999999x", 0, FormatStatus::TooLong},
        {"%256c", 'A', FormatStatus::TooLong},
        {"%250d%6d", 1, FormatStatus::TooLong},
        {std::string(256, 'x'), 0, FormatStatus::TooLong},
        // Measured before the cut at the zero byte.
        {"%c" + std::string(255, 'x'), 0, FormatStatus::TooLong},
    });
    // The same two numbers swapped: 3 as the precision and 256 as the value is fine, whereas 256
    // as the precision passes the limit.
    EXPECT_EQ(FormatTwoWords("%.*d", 3, 256, out), FormatStatus::Ok);
    EXPECT_EQ(FormatTwoWords("%.*d", 256, 3, out), FormatStatus::TooLong);
}

// Plain integer specs, generated here, against the C library: both agree on these.
TEST(PrintfDialectTest, AgreesWithTheCLibraryOnPlainIntegerSpecs) {
#ifdef _WIN32
    GTEST_SKIP() << "the C libraries at hand on Windows are no yardstick: mingw's printf puts "
                    "a sign space before unsigned values, msvcrt under wine drops the 0 of "
                    "%#.0o; the dialect is the same code on Linux, where glibc checks it";
#endif
    const char* const flagChars = "-+ #0";
    const char* const widths[] = {"", "1", "6", "24"};
    const char* const precisions[] = {"", ".", ".0", ".1", ".4", ".23"};
    const uint64_t values[] = {0,
                               1,
                               7,
                               0x7FFFFFFF,
                               0x80000000,
                               0xFFFFFFFF,
                               0x1FFFFFFFE,
                               0x8000000000000000,
                               UINT64_MAX,
                               12345678901234,
                               static_cast<uint64_t>(-42)};
    int mismatches = 0;
    // Each of the five bits selects one flag, so 32 rounds cover every combination; flagSet 5, for
    // instance, has bits 0 and 2 and gives "-" followed by a space.
    for (int flagSet = 0; flagSet < 32; ++flagSet) {
        std::string flags;
        for (int bit = 0; bit < 5; ++bit) {
            if (flagSet & (1 << bit)) {
                flags += flagChars[bit];
            }
        }
        for (const char* width : widths) {
            for (const char* precision : precisions) {
                for (char conversion : std::string("diuoxX")) {
                    for (bool wide : {false, true}) {
                        // The angle brackets make padding on either side visible in a failure
                        // message. Both formats are alike except for the 64-bit prefix, I64 here
                        // and ll in the C library.
                        const std::string head = "<%" + flags + width + precision;
                        const std::string tail = std::string(1, conversion) + ">";
                        const std::string ours = head + (wide ? "I64" : "") + tail;
                        const std::string theirs = head + (wide ? "ll" : "") + tail;
                        const bool isSigned = conversion == 'd' || conversion == 'i';
                        for (uint64_t value : values) {
                            char expected[512];
                            // snprintf reads its argument by the type the format names, so each
                            // combination of width and sign needs its own call with a matching
                            // cast.
                            if (wide && isSigned) {
                                std::snprintf(expected, sizeof expected, theirs.c_str(),
                                              static_cast<long long>(value));
                            } else if (wide) {
                                std::snprintf(expected, sizeof expected, theirs.c_str(),
                                              static_cast<unsigned long long>(value));
                            } else if (isSigned) {
                                // Going through uint32_t keeps the low word alone, as
                                // FormatTwoWords does for a 32-bit conversion: 0x1FFFFFFFE becomes
                                // -2.
                                std::snprintf(expected, sizeof expected, theirs.c_str(),
                                              static_cast<int>(static_cast<uint32_t>(value)));
                            } else {
                                std::snprintf(expected, sizeof expected, theirs.c_str(),
                                              static_cast<unsigned>(value));
                            }
                            std::string out;
                            const FormatStatus status =
                                FormatTwoWords(ours, static_cast<uint32_t>(value),
                                               static_cast<uint32_t>(value >> 32), out);
                            // The count goes up for every mismatch, but only the first ten are
                            // printed; with about 100,000 combinations one broken rule would
                            // otherwise flood the log. The check after the loops still sees the
                            // full count.
                            if ((status != FormatStatus::Ok || out != expected) &&
                                ++mismatches <= 10) {
                                ADD_FAILURE() << ours << " of " << value << ": got \"" << out
                                              << "\", expected \"" << expected << "\"";
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
