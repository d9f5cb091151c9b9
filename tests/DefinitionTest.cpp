/*
 * Checks how definition text turns into entries, a template and a byte-order flag, from a single
 * field up to a file on disk. The first tests drive CValueEntry through SetProperty and
 * GetProperty, the next go through CDefinition::Parse, and the last read real files with
 * ReadDefinition or look for lines that are not CP932. Many cases are table rows whose expected
 * fields are spelled by Describe or whose expected error is built by Messages. Rows share no
 * parser state, since Read makes a new CDefinition for every call. Key order matters within an
 * entry: LENGTH, START and FORWARD are refused until a fitting TYPE is set.
 */
#include "definition/Definition.h"
#include "definition/DefinitionFile.h"
#include "definition/ValueEntry.h"
#include "platform/InputLimits.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace std::string_view_literals;

namespace {

using P = EntryProperty;
// Serves two purposes: the largest START value, and what NumberOf returns for a type of -1, the
// state before any TYPE was accepted.
constexpr uint64_t ALL_ONES = ~uint64_t{0};

// Readable form of CP932 bytes for failure traces.
std::string Escaped(std::string_view text) {
    std::string out;
    // The loop variable is unsigned so that bytes from 0x80 up print as two digits. A negative
    // char would be widened to int and print as eight, such as ffffff95. A backslash is printable
    // and passes unchanged, so the bytes of 表 show as \x95 followed by a plain backslash.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// A numeric field as the engine reads it through GetProperty; TYPE is sign-extended.
uint64_t NumberOf(const CValueEntry& entry, EntryProperty id) {
    // START is the one 8-byte number; with the 4-byte variable used below, GetProperty would
    // refuse it.
    if (id == P::START) {
        uint64_t start = 0;
        EXPECT_TRUE(entry.GetProperty(id, &start, sizeof start));
        return start;
    }
    // FORWARD also fits here: it fills whatever size it is given, the flag in the first byte and
    // zeros after it, which a little-endian machine reads as 0 or 1.
    int32_t number = 0;
    EXPECT_TRUE(entry.GetProperty(id, &number, sizeof number));
    // Type -1 has to come out as ALL_ONES to match the tables and to turn back into -1 in
    // Describe. The other two numbers are widened without a sign.
    if (id == P::TYPE)
        return static_cast<uint64_t>(static_cast<int64_t>(number));
    return static_cast<uint32_t>(number);
}

std::string TextOf(const CValueEntry& entry, EntryProperty id) {
    // The filler is not zero, so a text written without its NUL shows up as trailing 0x7f bytes.
    // GetProperty is told one byte less than the buffer has, and that last byte is then set to
    // NUL, so building the string cannot run past the end. The size leaves room for the 5000-byte
    // text used below.
    std::vector<char> buffer(8192, '\x7f');
    EXPECT_TRUE(entry.GetProperty(id, buffer.data(), buffer.size() - 1));
    buffer.back() = '\0';
    return buffer.data();
}

// Every field that has a property id, in one comparable line.
std::string Describe(const CValueEntry& entry) {
    // The resolved value is not part of this line, so two entries can compare equal here while one
    // is resolved and the other is not. Tests that care check IsResolved and GetValue separately.
    return "name=" + Escaped(TextOf(entry, P::NAME)) +
           " type=" + std::to_string(static_cast<int64_t>(NumberOf(entry, P::TYPE))) +
           " text=" + Escaped(TextOf(entry, P::VALUE)) +
           " length=" + std::to_string(NumberOf(entry, P::LENGTH)) +
           " start=" + std::to_string(NumberOf(entry, P::START)) +
           " forward=" + std::to_string(NumberOf(entry, P::FORWARD));
}

// ---------------------------------------------------------------- CValueEntry

TEST(ValueEntryTest, StartsEmptyUnresolvedAndForward) {
    // An unresolved entry answers 0 from GetValue, which is also a possible resolved value, so
    // callers must ask IsResolved to tell the two apart.
    CValueEntry entry;
    EXPECT_EQ(Describe(entry), "name= type=-1 text= length=0 start=0 forward=1");
    EXPECT_FALSE(entry.IsResolved());
    EXPECT_EQ(entry.GetValue(), 0u);
}

// Each row: accepted steps first, then one SetProperty whose result is checked, then
// one field read back (when expected is given).
struct SetCase {
    // These steps must succeed; they bring the entry into the state under test, usually by giving
    // it a TYPE.
    std::vector<std::pair<EntryProperty, std::string>> before;
    EntryProperty id;
    std::string text;
    int result;
    // May differ from id, which lets a row show a side effect: setting TYPE=REFERENCE, for
    // example, is checked through LENGTH becoming 1.
    EntryProperty check;
    // Left empty where only the refusal matters; the field is then not read back.
    std::optional<uint64_t> expected;
};

// Decimal numbers wrap before they are judged. LENGTH 4294967304 is 2^32 + 8, becomes 8 and is
// accepted, while 4294967305 becomes 9 and is refused. START 36893488147419103242 is twice 2^64
// plus 10 and gives 10. The hexadecimal form needs "0x" as the first two bytes: " 0x10" and "00x5"
// are read as decimal, stop at the x and give 0. Seventeen hexadecimal digits are refused even
// when the extra one is a leading zero. Among the unknown ids, 257 would turn into 1 if an id were
// narrowed to a byte.
TEST(ValueEntryTest, SetPropertyFollowsTheKeyRules) {
    // Named starting states for the rows. The one for REFERENCE also sets the length to 1, which
    // is why refused lengths further down expect 1 and not 0.
    const std::vector<std::pair<EntryProperty, std::string>> none, pattern{{P::TYPE, "PATTERN"}},
        offset{{P::TYPE, "OFFSET"}}, reference{{P::TYPE, "REFERENCE"}}, value{{P::TYPE, "VALUE"}};
    const SetCase cases[] = {
        // TYPE: exact keywords only; a refused text leaves the type alone.
        {none, P::TYPE, "PATTERN", 1, P::TYPE, 0},
        {none, P::TYPE, "OFFSET", 1, P::TYPE, 1},
        {none, P::TYPE, "REFERENCE", 1, P::TYPE, 2},
        {none, P::TYPE, "VALUE", 1, P::TYPE, 3},
        {none, P::TYPE, "pattern", 0, P::TYPE, ALL_ONES},
        {none, P::TYPE, "Pattern", 0, P::TYPE, ALL_ONES},
        {none, P::TYPE, "PATTERNS", 0, P::TYPE, ALL_ONES},
        {none, P::TYPE, "PATTER", 0, P::TYPE, ALL_ONES},
        {none, P::TYPE, " PATTERN", 0, P::TYPE, ALL_ONES},
        {none, P::TYPE, "PATTERN ", 0, P::TYPE, ALL_ONES},
        {none, P::TYPE, "", 0, P::TYPE, ALL_ONES},
        {offset, P::TYPE, "BOGUS", 0, P::TYPE, 1},
        {offset, P::TYPE, "VALUE", 1, P::TYPE, 3},
        // Only REFERENCE touches the length.
        {none, P::TYPE, "REFERENCE", 1, P::LENGTH, 1},
        {{{P::TYPE, "REFERENCE"}, {P::LENGTH, "4"}}, P::TYPE, "REFERENCE", 1, P::LENGTH, 1},
        {{{P::TYPE, "REFERENCE"}, {P::LENGTH, "4"}}, P::TYPE, "VALUE", 1, P::LENGTH, 4},
        {{{P::TYPE, "PATTERN"}, {P::START, "0x10"}}, P::TYPE, "OFFSET", 1, P::START, 16},
        {{{P::TYPE, "PATTERN"}, {P::FORWARD, "NO"}}, P::TYPE, "VALUE", 1, P::FORWARD, 0},
        {{{P::TYPE, "PATTERN"}, {P::FORWARD, "NO"}}, P::TYPE, "PATTERN", 1, P::FORWARD, 0},
        // LENGTH: REFERENCE only; atoi-style decimal wrapping modulo 2^32; 1 to 8. A
        // refused length leaves the one before it (1 from TYPE=REFERENCE) in place.
        {none, P::LENGTH, "4", 0, P::LENGTH, 0},
        {pattern, P::LENGTH, "4", 0, P::LENGTH, 0},
        {offset, P::LENGTH, "4", 0, P::LENGTH, 0},
        {value, P::LENGTH, "4", 0, P::LENGTH, 0},
        {reference, P::LENGTH, "1", 1, P::LENGTH, 1},
        {reference, P::LENGTH, "8", 1, P::LENGTH, 8},
        {reference, P::LENGTH, "9", 0, P::LENGTH, 1},
        {reference, P::LENGTH, "0", 0, P::LENGTH, 1},
        {reference, P::LENGTH, "-1", 0, P::LENGTH, 1},
        {reference, P::LENGTH, "0x4", 0, P::LENGTH, 1},
        {reference, P::LENGTH, "abc", 0, P::LENGTH, 1},
        {reference, P::LENGTH, "", 0, P::LENGTH, 1},
        {reference, P::LENGTH, "3 bytes", 1, P::LENGTH, 3},
        {reference, P::LENGTH, " \t+5", 1, P::LENGTH, 5},
        {reference, P::LENGTH, "4294967297", 1, P::LENGTH, 1},
        {reference, P::LENGTH, "4294967304", 1, P::LENGTH, 8},
        {reference, P::LENGTH, "4294967305", 0, P::LENGTH, 1},
        // START: PATTERN only; "0x" form of at most 16 digits, else wrapping decimal.
        {none, P::START, "16", 0, P::START, std::nullopt},
        {offset, P::START, "16", 0, P::START, std::nullopt},
        {reference, P::START, "16", 0, P::START, std::nullopt},
        {value, P::START, "16", 0, P::START, std::nullopt},
        {pattern, P::START, "0x10", 1, P::START, 16},
        {pattern, P::START, "0X1f", 1, P::START, 31},
        {pattern, P::START, "0x0123456789aBcDeF", 1, P::START, 0x0123456789abcdefULL},
        {pattern, P::START, "0xFFFFFFFFFFFFFFFF", 1, P::START, ALL_ONES},
        {pattern, P::START, "0x00000000000000001", 0, P::START, std::nullopt},
        {pattern, P::START, "0xG", 0, P::START, std::nullopt},
        {pattern, P::START, "0x1g", 0, P::START, std::nullopt},
        {pattern, P::START, "0x1 ", 0, P::START, std::nullopt},
        {pattern, P::START, "0x-1", 0, P::START, std::nullopt},
        {pattern, P::START, "0x", 1, P::START, 0},
        {pattern, P::START, "0X", 1, P::START, 0},
        {pattern, P::START, "00x5", 1, P::START, 0},
        {pattern, P::START, " 0x10", 1, P::START, 0},
        {pattern, P::START, "4096", 1, P::START, 4096},
        {pattern, P::START, "12abc", 1, P::START, 12},
        {pattern, P::START, "abc", 1, P::START, 0},
        {pattern, P::START, "", 1, P::START, 0},
        {pattern, P::START, "+7", 1, P::START, 7},
        {pattern, P::START, "\t 42", 1, P::START, 42},
        {pattern, P::START, "-1", 1, P::START, ALL_ONES},
        {pattern, P::START, "-16", 1, P::START, 0 - uint64_t{16}},
        {pattern, P::START, "18446744073709551615", 1, P::START, ALL_ONES},
        {pattern, P::START, "18446744073709551617", 1, P::START, 1},
        {pattern, P::START, "36893488147419103242", 1, P::START, 10},
        {{{P::TYPE, "PATTERN"}, {P::START, "0x20"}}, P::START, "5", 1, P::START, 5},
        {{{P::TYPE, "PATTERN"}, {P::START, "7"}}, P::START, "0x20", 1, P::START, 32},
        // FORWARD: PATTERN only; NO in any case gives 0, anything else 1.
        {none, P::FORWARD, "NO", 0, P::FORWARD, std::nullopt},
        {offset, P::FORWARD, "NO", 0, P::FORWARD, std::nullopt},
        {reference, P::FORWARD, "YES", 0, P::FORWARD, std::nullopt},
        {pattern, P::FORWARD, "NO", 1, P::FORWARD, 0},
        {pattern, P::FORWARD, "no", 1, P::FORWARD, 0},
        {pattern, P::FORWARD, "No", 1, P::FORWARD, 0},
        {pattern, P::FORWARD, "nO", 1, P::FORWARD, 0},
        {pattern, P::FORWARD, "N", 1, P::FORWARD, 1},
        {pattern, P::FORWARD, "NOT", 1, P::FORWARD, 1},
        {pattern, P::FORWARD, " NO", 1, P::FORWARD, 1},
        {pattern, P::FORWARD, "YES", 1, P::FORWARD, 1},
        {pattern, P::FORWARD, "0", 1, P::FORWARD, 1},
        {pattern, P::FORWARD, "", 1, P::FORWARD, 1},
        {{{P::TYPE, "PATTERN"}, {P::FORWARD, "no"}}, P::FORWARD, "yes", 1, P::FORWARD, 1},
        // Ids outside the six are refused.
        {pattern, static_cast<P>(5), "1", 0, P::TYPE, 0},
        {pattern, static_cast<P>(255), "1", 0, P::TYPE, 0},
        {pattern, static_cast<P>(-1), "1", 0, P::TYPE, 0},
        {pattern, static_cast<P>(257), "1", 0, P::TYPE, 0},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE("id " + std::to_string(static_cast<int>(c.id)) + " text \"" + Escaped(c.text) +
                     "\" after " + std::to_string(c.before.size()) + " steps");
        CValueEntry entry;
        // If a preparing step were refused, the row would test some other state, so the test ends
        // instead of going on with a misleading result.
        for (const auto& [id, text] : c.before)
            ASSERT_TRUE(entry.SetProperty(id, text)) << Escaped(text);
        EXPECT_EQ(entry.SetProperty(c.id, c.text), c.result);
        if (c.expected) {
            EXPECT_EQ(NumberOf(entry, c.check), *c.expected);
        }
    }
}

TEST(ValueEntryTest, TextsAreAcceptedWhateverTheType) {
    // NAME and VALUE are stored as plain text without a look at the type. A pattern text can come
    // before its TYPE line and survives it, and "Base+4" is accepted on a PATTERN entry; whether
    // the text makes sense for the type is not judged at this level.
    CValueEntry entry;
    EXPECT_TRUE(entry.SetProperty(P::VALUE, "55 8B ??")); // before any TYPE
    EXPECT_TRUE(entry.SetProperty(P::TYPE, "PATTERN"));
    EXPECT_EQ(TextOf(entry, P::VALUE), "55 8B ??");
    EXPECT_TRUE(entry.SetProperty(P::VALUE, "Base+4"));
    EXPECT_EQ(TextOf(entry, P::VALUE), "Base+4");
    EXPECT_TRUE(entry.SetProperty(P::VALUE, ""));
    EXPECT_EQ(TextOf(entry, P::VALUE), "");

    // VALUE texts have no length limit here; names are limited by the reader only.
    const std::string longText(5000, 'v');
    EXPECT_TRUE(entry.SetProperty(P::VALUE, longText));
    EXPECT_EQ(TextOf(entry, P::VALUE), longText);
    const std::string longName(300, 'n');
    EXPECT_TRUE(entry.SetProperty(P::NAME, longName));
    EXPECT_EQ(TextOf(entry, P::NAME), longName);
    // The second byte of 表 equals a backslash; it must be stored like any other byte and not be
    // taken for an escape.
    EXPECT_TRUE(entry.SetProperty(P::NAME, "\x95\\ [x]")); // 表 [x]
    EXPECT_EQ(TextOf(entry, P::NAME), "\x95\\ [x]");
}

TEST(ValueEntryTest, GetPropertyWritesOnlyWhatTheIdNames) {
    CValueEntry entry;
    ASSERT_TRUE(entry.SetProperty(P::TYPE, "REFERENCE"));
    ASSERT_TRUE(entry.SetProperty(P::LENGTH, "5"));

    // 4-byte fields leave the rest of a larger buffer alone.
    for (EntryProperty id : {P::TYPE, P::LENGTH}) {
        unsigned char buffer[8];
        // The filler is neither 0x00 nor 0xFF, so zero padding or sign extension beyond the four
        // bytes would be noticed.
        std::memset(buffer, 0xAA, sizeof buffer);
        EXPECT_TRUE(entry.GetProperty(id, buffer, sizeof buffer));
        int32_t number;
        // Copying the bytes avoids reading an int32_t through a pointer into a byte array, which
        // the aliasing and alignment rules do not allow.
        std::memcpy(&number, buffer, sizeof number);
        EXPECT_EQ(number, id == P::TYPE ? 2 : 5);
        for (size_t i = 4; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 0xAA) << "byte " << i << " of id " << static_cast<int>(id);
    }

    // Unknown ids write nothing.
    for (int id : {5, 255, -1, 257}) {
        unsigned char buffer[16];
        // A refused id must leave the caller's buffer untouched, down to its first byte, so a
        // caller may preset a default and call without checking the id first.
        std::memset(buffer, 0xAA, sizeof buffer);
        EXPECT_FALSE(entry.GetProperty(static_cast<P>(id), buffer, sizeof buffer)) << id;
        for (unsigned char b : buffer)
            EXPECT_EQ(b, 0xAA) << id;
    }
}

// FORWARD differs from the 4-byte numbers, which ignore extra room: the size passed in is the
// number of bytes written. With size 8 and YES the buffer becomes 1 followed by seven zeros. A
// caller must therefore pass the size of the variable itself, not of some larger block around it.
TEST(ValueEntryTest, ForwardFillsTheWholeBuffer) {
    for (const char* text : {"YES", "NO"}) {
        const unsigned char flag = text[0] == 'Y' ? 1 : 0;
        CValueEntry entry;
        ASSERT_TRUE(entry.SetProperty(P::TYPE, "PATTERN"));
        ASSERT_TRUE(entry.SetProperty(P::FORWARD, text));
        for (size_t size : {size_t{4}, size_t{8}}) {
            // Twelve bytes leave at least four behind the largest size tried, so an overrun is
            // seen.
            unsigned char buffer[12];
            std::memset(buffer, 0xAA, sizeof buffer);
            EXPECT_TRUE(entry.GetProperty(P::FORWARD, buffer, size));
            EXPECT_EQ(buffer[0], flag) << text << " size " << size;
            for (size_t i = 1; i < size; ++i)
                EXPECT_EQ(buffer[i], 0) << text << " size " << size << " byte " << i;
            for (size_t i = size; i < sizeof buffer; ++i)
                EXPECT_EQ(buffer[i], 0xAA) << text << " size " << size << " byte " << i;
        }
    }
}

// The size counts the terminating NUL, and a text that is too long is shortened without an error:
// the call still answers true. A caller that needs the whole text has to bring a large enough
// buffer.
TEST(ValueEntryTest, TextsAreCutToTheBuffer) {
    CValueEntry entry;
    // 255 bytes is the longest name the parser accepts, so a 256-byte buffer holds the name of any
    // parsed entry.
    ASSERT_TRUE(entry.SetProperty(P::NAME, std::string(255, 'n')));
    ASSERT_TRUE(entry.SetProperty(P::VALUE, "abcdef"));

    char buffer[260];
    std::memset(buffer, 0x7f, sizeof buffer);
    EXPECT_TRUE(entry.GetProperty(P::NAME, buffer, 256));
    EXPECT_EQ(std::string(buffer), std::string(255, 'n')); // 255 bytes and the NUL fit 256

    std::memset(buffer, 0x7f, sizeof buffer);
    EXPECT_TRUE(entry.GetProperty(P::VALUE, buffer, 4));
    // Both strings are built with an explicit length of 4 so that the NUL itself is compared. The
    // text "abcdef" in four bytes leaves "abc" and the terminator, and the fifth byte keeps its
    // filler.
    EXPECT_EQ(std::string(buffer, 4), std::string("abc\0", 4));
    EXPECT_EQ(buffer[4], 0x7f);
}

// Both ends of the range are legal results, so no value can stand for "unresolved"; the state has
// to be kept apart from the number.
TEST(ValueEntryTest, SetValueResolves) {
    CValueEntry entry;
    entry.SetValue(0);
    EXPECT_TRUE(entry.IsResolved());
    EXPECT_EQ(entry.GetValue(), 0u);
    entry.SetValue(ALL_ONES);
    EXPECT_TRUE(entry.IsResolved());
    EXPECT_EQ(entry.GetValue(), ALL_ONES);
}

// Two kinds of copying must stay distinct. The ordinary copy takes the entry with its resolved
// value, while CopyDefinitionFields takes what the definition text said and leaves the target's
// resolved state as it was, in both directions: an unresolved target stays unresolved and a
// resolved one keeps its number.
TEST(ValueEntryTest, CopiesKeepTheValueAndDefinitionFieldsOnlyTakeTheFields) {
    CValueEntry source;
    ASSERT_TRUE(source.SetProperty(P::NAME, "Base"));
    ASSERT_TRUE(source.SetProperty(P::TYPE, "PATTERN"));
    ASSERT_TRUE(source.SetProperty(P::VALUE, "55 8B"));
    ASSERT_TRUE(source.SetProperty(P::START, "0x1000"));
    ASSERT_TRUE(source.SetProperty(P::FORWARD, "NO"));
    source.SetValue(42);

    // A copy, and entries moved by a growing vector, are the whole entry.
    std::vector<CValueEntry> grown{source};
    for (int i = 0; i < 100; ++i)
        grown.push_back(grown.front());
    for (const CValueEntry& copy : grown) {
        EXPECT_EQ(Describe(copy), Describe(source));
        EXPECT_TRUE(copy.IsResolved());
        EXPECT_EQ(copy.GetValue(), 42u);
    }

    CValueEntry fresh;
    fresh.CopyDefinitionFields(source);
    EXPECT_EQ(Describe(fresh), Describe(source));
    EXPECT_FALSE(fresh.IsResolved());
    EXPECT_EQ(fresh.GetValue(), 0u);

    CValueEntry reference;
    ASSERT_TRUE(reference.SetProperty(P::TYPE, "REFERENCE"));
    ASSERT_TRUE(reference.SetProperty(P::LENGTH, "4"));
    // The reverse case: the target already has the value 7, its fields are replaced, and the 7 has
    // to remain.
    CValueEntry resolved;
    resolved.SetValue(7);
    resolved.CopyDefinitionFields(reference);
    EXPECT_EQ(Describe(resolved), Describe(reference));
    EXPECT_TRUE(resolved.IsResolved());
    EXPECT_EQ(resolved.GetValue(), 7u);
}

TEST(ValueEntryTest, NumbersNeverWritePastTheBuffer) {
    CValueEntry entry;
    ASSERT_TRUE(entry.SetProperty(P::TYPE, "PATTERN"));
    // No byte of this number equals the 0xAA filler, so any byte of it that lands beyond the given
    // size is noticed.
    ASSERT_TRUE(entry.SetProperty(P::START, "0x1122334455667788"));
    const struct {
        EntryProperty id;
        // FORWARD fits in one byte because it fills the buffer it is given; an empty buffer is
        // refused for it as well.
        size_t fits; // the smallest buffer that takes the number
    } cases[] = {{P::TYPE, 4}, {P::LENGTH, 4}, {P::START, 8}, {P::FORWARD, 1}};
    for (const auto& c : cases) {
        // The sizes run from 0 up to the exact fit, so START is refused with 0 to 7 bytes and
        // accepted with 8. A number is not cut the way a text is. The bytes from size onward must
        // stay as they were, whether the call succeeds or not.
        for (size_t size = 0; size <= c.fits; ++size) {
            unsigned char buffer[16];
            std::memset(buffer, 0xAA, sizeof buffer);
            EXPECT_EQ(entry.GetProperty(c.id, buffer, size), size >= c.fits)
                << static_cast<int>(c.id) << " size " << size;
            for (size_t i = size; i < sizeof buffer; ++i)
                ASSERT_EQ(buffer[i], 0xAA) << static_cast<int>(c.id) << " size " << size;
        }
    }
}

// ---------------------------------------------------------------- CDefinition

// "行%dの指定が正しくありません。\r\n\"%s\""
std::string BadLineMessage(int number, std::string_view raw) {
    std::string message = "\x8ds"; // 行
    message += std::to_string(number);
    message += "\x82\xcc\x8ew\x92\xe8\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xe8\x82\xdc\x82"
               "\xb9\x82\xf1\x81\x42\x0d\x0a\""; // の指定が正しくありません。\r\n"
    // The raw line goes in byte for byte, with its comment, blanks and any control characters,
    // since the parser reports it unprocessed.
    message += raw;
    message += '"';
    return message;
}

std::vector<std::string> Messages(int badLine, std::string_view raw) {
    if (badLine == 0)
        return {};
    return {BadLineMessage(badLine, raw)};
}

// What one Parse on a new definition leaves behind.
struct Outcome {
    // Read stores 0 or 1 here, so -2 would show that the field was not filled in; endian starts
    // with the same value for the same reason.
    int result = -2; // 1 when every line was accepted, 0 after a bad line
    std::vector<std::string> messages;
    std::vector<CValueEntry> entries;
    std::string format;
    int endian = -2;
};

class DefinitionTest : public testing::Test {
protected:
    // Collects the state after a failure as well as after a success. Entries and template lines
    // accepted before a bad line remain in the definition, and several tests rely on seeing them.
    Outcome Read(std::string_view text) {
        CDefinition definition;
        Outcome outcome;
        const CResult<void, CBadLine> read = definition.Parse(text);
        outcome.result = read ? 1 : 0;
        // The language is fixed to Japanese because BadLineMessage spells out the Japanese bytes;
        // the user's language plays no part.
        if (!read)
            outcome.messages.push_back(read.Error().Message(Language::Japanese));
        outcome.entries = EntriesOf(definition);
        outcome.format = definition.GetFormat();
        outcome.endian = definition.GetEndian();
        return outcome;
    }

    static std::vector<CValueEntry> EntriesOf(const CDefinition& definition) {
        // The array has exactly as many elements as there are entries, the smallest size
        // CopyEntries accepts. With no entries the pointer may be null and the count is 0, and the
        // call must still answer true. The elements are newly made, so they start out unresolved.
        std::vector<CValueEntry> entries(definition.GetEntryCount());
        EXPECT_TRUE(definition.CopyEntries(entries.data(), static_cast<int>(entries.size())));
        return entries;
    }
};

TEST_F(DefinitionTest, ReadsTheSmallExample) {
    // A full pass through all three kinds of section. START=0x1000 arrives as 4096 and LENGTH=4
    // follows its REFERENCE type. In the body the comment is cut at the semicolon but the blank
    // before it stays, lines are joined again with CR LF, and the closing "." is not part of the
    // template.
    const Outcome read = Read("; comment line\r\n"
                              "[SETTING]\r\n"
                              "ENDIAN=LITTLE\r\n"
                              "\r\n"
                              "[Base]\r\n"
                              "TYPE=PATTERN\r\n"
                              "VALUE=55 8B EC ?? 83\r\n"
                              "START=0x1000\r\n"
                              "FORWARD=NO\r\n"
                              "\r\n"
                              "[Table]\r\n"
                              "TYPE=REFERENCE\r\n"
                              "VALUE=Base+4\r\n"
                              "LENGTH=4\r\n"
                              "\r\n"
                              "[FORMAT]\r\n"
                              "base  = (Base:08X) ; this comment is cut off\r\n"
                              "table = (Table:08X)\r\n"
                              ".\r\n");
    EXPECT_EQ(read.result, 1);
    EXPECT_TRUE(read.messages.empty());
    // 1 stands for little endian and is also the default; 0 stands for big endian.
    EXPECT_EQ(read.endian, 1);
    EXPECT_EQ(read.format, "base  = (Base:08X) \r\ntable = (Table:08X)\r\n");
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(Describe(read.entries[0]),
              "name=Base type=0 text=55 8B EC ?? 83 length=0 start=4096 forward=0");
    EXPECT_EQ(Describe(read.entries[1]),
              "name=Table type=2 text=Base+4 length=4 start=0 forward=1");
    for (const CValueEntry& entry : read.entries)
        EXPECT_FALSE(entry.IsResolved());
}

// Line splitting, numbering, the text's end and the [FORMAT] body, seen through the
// template and the bad-line message.
struct LineCase {
    // Rows that contain a NUL need the sv suffix. A plain literal would be measured up to its
    // first NUL, and the bytes that the row is about would not reach the parser.
    std::string_view text;
    int badLine; // 0: every line accepted
    std::string_view raw;
    std::string_view format;
};

// One choice is made for the whole text: if a CR occurs before the first NUL, lines end at CR and
// the next byte is skipped, otherwise they end at LF. So "[FORMAT]", CR, CR, LF, "a" gives a
// header, then a line that begins with the LF. A CR behind the NUL does not count, which keeps
// "[FORMAT]\na\0\r\nb" in LF mode. In the body, ";x;y" keeps its first semicolon, being at the
// first byte, and is cut at the second, giving ";x".
TEST_F(DefinitionTest, SplitsAndNumbersLines) {
    const LineCase cases[] = {
        {"", 0, "", ""},
        {"\r\n\r\n; only comments\r\n;", 0, "", ""},
        {"[FORMAT]\r\na\r\nb\r\n", 0, "", "a\r\nb\r\n"},
        {"[FORMAT]\r\na\r\nb", 0, "", "a\r\nb\r\n"},
        // The byte after a CR is skipped unexamined; a final CR ends the last line.
        {"[FORMAT]\rXa\rXb\r", 0, "", "a\r\nb\r\n"},
        {"[FORMAT]\r\r\na", 0, "", "\na\r\n"},
        {"[FORMAT]\r\n\r\n\r\n", 0, "", "\r\n\r\n"},
        // With any CR in the text, a lone LF stays inside its line.
        {"[FORMAT]\r\na\nb\r\n", 0, "", "a\nb\r\n"},
        {"[A]\nTYPE=PATTERN\r\n", 1, "[A]\nTYPE=PATTERN", ""},
        // Without any CR, lines end at LF; a final LF gives no extra line.
        {"[FORMAT]\na\nb\n", 0, "", "a\r\nb\r\n"},
        {"[FORMAT]\na\n\nb", 0, "", "a\r\n\r\nb\r\n"},
        {"[A]\nTYPE=pattern\n", 2, "TYPE=pattern", ""},
        {"\n\n[A]\nX\n", 4, "X", ""},
        // The text ends at its first NUL.
        {"[FORMAT]\r\nab\0c\r\nd"sv, 0, "", "ab\r\n"},
        {"[FORMAT]\r\na\r\n\0x\r\n"sv, 0, "", "a\r\n"},
        {"[FORMAT]\na\0\r\nb"sv, 0, "", "a\r\n"},
        {"\0bad"sv, 0, "", ""},
        // Every line counts; the message shows the raw line.
        {"x", 1, "x", ""},
        {"; c\r\n;c\r\n\r\nTYPE=PATTERN\r\n[A]", 4, "TYPE=PATTERN", ""},
        {"\r\n\r\n  bad ; note \t\r\n", 3, "  bad ; note \t", ""},
        {"[A]\rXTYPE=bad\r\n", 2, "TYPE=bad", ""},
        {"[A]\r\n\r\nTYPE=VALUE\r\nLENGTH=2\r\n", 4, "LENGTH=2", ""},
        // The body is never bad; only "." (after its comment) ends it.
        {"[FORMAT]\r\n[A]\r\nTYPE=bad\r\n x \r\n.\r\nbad", 6, "bad", "[A]\r\nTYPE=bad\r\n x \r\n"},
        {"[FORMAT]\r\n .\r\n. \r\n.;end\r\nx", 5, "x", " .\r\n. \r\n"},
        {"[FORMAT]\r\nunterminated", 0, "", "unterminated\r\n"},
        {"[FORMAT]\r\na\r\n.\r\n[A]\r\n[format]\r\nb\r\n.\r\n", 0, "", "a\r\nb\r\n"},
        // Comments in the body: not at the first byte, not after a backslash byte.
        {"[FORMAT]\r\n;x;y\r\n;abc\r\na\\;b;c\r\na\\;b\r\n\\;x;\r\n  x  ", 0, "",
         ";x\r\n;abc\r\na\\;b\r\na\\;b\r\n\\;x\r\n  x  \r\n"},
        // 表 is \x95\x5c; a lead byte's second byte is passed over by the search.
        {"[FORMAT]\r\n\x95\\;x\r\n\x95\\;x;y\r\na\x81;b;c\r\n", 0, "",
         "\x95\\;x\r\n\x95\\;x\r\na\x81;b\r\n"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE("text \"" + Escaped(c.text) + "\"");
        const Outcome read = Read(c.text);
        EXPECT_EQ(read.result, c.badLine == 0 ? 1 : 0);
        // Checks the line number and the raw text together, as both are part of the message.
        EXPECT_EQ(read.messages, Messages(c.badLine, c.raw));
        EXPECT_EQ(read.format, c.format);
    }
}

// Lines of one entry section "[E]" (line 1).
struct EntryCase {
    std::string_view body;
    int badLine;
    std::string_view raw;
    // Type and text are compared only for rows without a bad line; -1 means that no TYPE line took
    // effect.
    int32_t type;
    std::string_view text;
};

TEST_F(DefinitionTest, ReadsEntryKeyLines) {
    // A line is cut at its comment, split at the first "=", and trimmed on both sides of it, so
    // "VALUE=a=b" keeps "a=b". Searching and trimming step over byte pairs: in "VALUE=\x81\t\t"
    // the first tab belongs to the lead byte and stays, the second is white space and goes. A key
    // needs its type first, so START=0x10 directly under the header is refused although the number
    // is good. The last START row has 17 digits and fails for its length.
    const EntryCase cases[] = {
        {"", 0, "", -1, ""},
        {"TYPE=PATTERN ; comment", 0, "", 0, ""},
        {";TYPE=OFFSET", 0, "", -1, ""},
        {"TYPE =  PATTERN", 0, "", 0, ""},
        {"\tTYPE\x0b=\x0cPATTERN \t", 0, "", 0, ""},
        {"type=OFFSET\r\nvalue=1", 0, "", 1, "1"},
        {"TYPE=OFFSET\r\nTYPE=VALUE", 0, "", 3, ""},
        {"VALUE=55 8B\r\nTYPE=PATTERN", 0, "", 0, "55 8B"},
        {"VALUE=a\r\nVALUE=b", 0, "", -1, "b"},
        {"VALUE=a=b", 0, "", -1, "a=b"},
        {"VALUE = x  y ", 0, "", -1, "x  y"},
        {"VALUE=", 0, "", -1, ""},
        {"VALUE=a\\;b", 0, "", -1, "a\\"},       // no escape outside [FORMAT]
        {"VALUE=\x95\\;x", 0, "", -1, "\x95\\"}, // 表 then a comment
        {"VALUE=\x81;x", 0, "", -1, "\x81;x"},   // ";" as a second byte is no comment
        {"VALUE=ab\x81 ", 0, "", -1, "ab\x81 "}, // nor is a space white space there
        {"VALUE=\x81\t\t", 0, "", -1, "\x81\t"},
        {"VALUE=[x]", 0, "", -1, "[x]"},
        {"T YPE=PATTERN", 2, "T YPE=PATTERN", 0, ""},
        {"TYPE=pattern", 2, "TYPE=pattern", 0, ""},
        {"TYPE=PATTERN\xa0", 2, "TYPE=PATTERN\xa0", 0, ""}, // 0xA0 is not white space
        {"TYPE=", 2, "TYPE=", 0, ""},
        {"TYPE", 2, "TYPE", 0, ""},
        {"=PATTERN", 2, "=PATTERN", 0, ""},
        {"NAME=x", 2, "NAME=x", 0, ""},
        {"ENDIAN=BIG", 2, "ENDIAN=BIG", 0, ""},
        {"START=0x10", 2, "START=0x10", 0, ""},
        {"FORWARD=NO", 2, "FORWARD=NO", 0, ""},
        {"TYPE=OFFSET\r\nFORWARD=NO", 3, "FORWARD=NO", 0, ""},
        {"TYPE=PATTERN\r\nLENGTH=4", 3, "LENGTH=4", 0, ""},
        {"TYPE=REFERENCE\r\nLENGTH=9 ; too many", 3, "LENGTH=9 ; too many", 0, ""},
        {"TYPE=PATTERN\r\nSTART=0x10000000000000000", 3, "START=0x10000000000000000", 0, ""},
        {"[ab", 2, "[ab", 0, ""},
        {"ab]", 2, "ab]", 0, ""},
    };
    for (const EntryCase& c : cases) {
        const std::string text = "[E]\r\n" + std::string(c.body);
        SCOPED_TRACE("text \"" + Escaped(text) + "\"");
        const Outcome read = Read(text);
        EXPECT_EQ(read.result, c.badLine == 0 ? 1 : 0);
        EXPECT_EQ(read.messages, Messages(c.badLine, c.raw));
        // The entry exists as soon as its header is read, so it is there even when the next line
        // is bad.
        ASSERT_EQ(read.entries.size(), 1u);
        EXPECT_EQ(TextOf(read.entries[0], P::NAME), "E");
        if (c.badLine == 0) {
            // The cast undoes the sign extension in NumberOf, so ALL_ONES compares as -1.
            EXPECT_EQ(static_cast<int64_t>(NumberOf(read.entries[0], P::TYPE)), c.type);
            EXPECT_EQ(TextOf(read.entries[0], P::VALUE), c.text);
        }
    }
}

// Case is ignored in the key, not in TYPE's keyword: "type=REFERENCE" works while "TYPE=pattern"
// is refused. FORWARD's value does ignore case. The final line has no line end and is still read.
TEST_F(DefinitionTest, KeysIgnoreCaseForEveryProperty) {
    const Outcome read = Read("[R]\r\ntype=REFERENCE\r\nlength=3\r\n"
                              "[P]\r\nType=PATTERN\r\nStart=12\r\nForward=no\r\nvAlUe=??");
    EXPECT_EQ(read.result, 1);
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(Describe(read.entries[0]), "name=R type=2 text= length=3 start=0 forward=1");
    EXPECT_EQ(Describe(read.entries[1]), "name=P type=0 text=?? length=0 start=12 forward=0");
}

// Headers and [SETTING]: which sections open, which entries exist, the endian flag.
struct SectionCase {
    std::string_view text;
    int badLine;
    std::string_view raw;
    std::vector<std::string> names; // entries in file order
    // Compared after a bad line too, so a refused ENDIAN line must leave the flag at its default
    // of 1.
    int endian;
};

TEST_F(DefinitionTest, ReadsHeadersAndSettings) {
    // Comments go before headers are recognised, so "[A;B]" shrinks to "[A" and is refused, while
    // the message still shows the whole line. Only the outer brackets are removed: "[[B]]" names
    // an entry "[B]", and "[]" makes one with an empty name. "[ SETTING ]" does not match the
    // section name because of its blanks; it becomes an entry, where ENDIAN is an unknown key.
    // Opening [SETTING] a second time does not reset the flag, so BIG stays in force. Repeated
    // entry names are accepted and give separate entries.
    const SectionCase cases[] = {
        {"TYPE=PATTERN\r\n[A]", 1, "TYPE=PATTERN", {}, 1},
        {"[]", 0, "", {""}, 1},
        {"[ab", 1, "[ab", {}, 1},
        {"ab]", 1, "ab]", {}, 1},
        {"[", 1, "[", {}, 1},
        {"[A] x", 1, "[A] x", {}, 1},
        {"[A;B]", 1, "[A;B]", {}, 1},
        {"  [A]  ; c\r\n[A]\r\n[\x81]\r\n[[B]]\r\n[ a b ]",
         0,
         "",
         {"A", "A", "\x81", "[B]", " a b "},
         1},
        // Section names ignore case but are not trimmed.
        {"[setting]\r\nendian=big", 0, "", {}, 0},
        {"[ SETTING ]\r\nENDIAN=BIG", 2, "ENDIAN=BIG", {" SETTING "}, 1},
        {"[Format]\r\n[SETTING]\r\n.\r\n", 0, "", {}, 1},
        {"[SETTING]\r\nENDIAN = Big ; byte order\r\n\r\n", 0, "", {}, 0},
        {"[SETTING]\r\nENDIAN=BIG\r\n[SETTING]\r\nEndian=Little", 0, "", {}, 1},
        {"[SETTING]\r\nENDIAN=BIG\r\n[A]\r\n[SETTING]\r\n", 0, "", {"A"}, 0},
        {"[SETTING]\r\nENDIAN=BIGGER", 2, "ENDIAN=BIGGER", {}, 1},
        {"[SETTING]\r\nBYTEORDER=BIG", 2, "BYTEORDER=BIG", {}, 1},
        {"[SETTING]\r\nENDIAN", 2, "ENDIAN", {}, 1},
        {"[SETTING]\r\nENDIAN=", 2, "ENDIAN=", {}, 1},
        {"[SETTING]\r\nTYPE=PATTERN", 2, "TYPE=PATTERN", {}, 1},
        {"[SETTING]\r\n[ab", 2, "[ab", {}, 1},
        // A header ends whichever section was open.
        {"[SETTING]\r\n[A]\r\nTYPE=VALUE", 0, "", {"A"}, 1},
        {"[A]\r\n[SETTING]\r\nENDIAN=BIG", 0, "", {"A"}, 0},
        {"[A]\r\n[B]\r\n[a]", 0, "", {"A", "B", "a"}, 1},
        // "." leads back between sections, not into the entry before [FORMAT].
        {"[A]\r\n[FORMAT]\r\n.\r\nTYPE=VALUE", 4, "TYPE=VALUE", {"A"}, 1},
        {"[A]\r\n[FORMAT]\r\n.\r\n\r\n;\r\n[B]", 0, "", {"A", "B"}, 1},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE("text \"" + Escaped(c.text) + "\"");
        const Outcome read = Read(c.text);
        EXPECT_EQ(read.result, c.badLine == 0 ? 1 : 0);
        EXPECT_EQ(read.messages, Messages(c.badLine, c.raw));
        // Order and duplicates count in this comparison: "A" and "a" are different names, and two
        // sections named "A" must appear twice.
        std::vector<std::string> names;
        for (const CValueEntry& entry : read.entries)
            names.push_back(TextOf(entry, P::NAME));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(read.endian, c.endian);
    }
}

TEST_F(DefinitionTest, StopsAtTheFirstBadLine) {
    // The bad line is the third, so the [B] header and the template behind it are not read, while
    // the entry A from before it is kept.
    const Outcome read = Read("[A]\r\nTYPE=VALUE\r\nx\r\n[B]\r\n[FORMAT]\r\ny\r\nz");
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.messages, Messages(3, "x"));
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.format, "");
}

// Both limits are tested from either side: the last size that is accepted and the first that is
// not.
TEST_F(DefinitionTest, LimitsNameLengthAndEntryCount) {
    const std::string name255(255, 'n');
    Outcome read = Read("[" + name255 + "]");
    EXPECT_EQ(read.result, 1);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(TextOf(read.entries[0], P::NAME), name255);

    // This name has 256 bytes. The whole line stays far below the line limit, so the refusal comes
    // from the name, and no entry is added for it.
    const std::string header256 = "[" + name255 + "m]";
    read = Read("; long\r\n" + header256 + "\r\nTYPE=VALUE");
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.messages, Messages(2, header256));
    EXPECT_TRUE(read.entries.empty());

    std::string text = "; many\r\n";
    for (int i = 0; i < MAX_ENTRIES; ++i)
        text += "[E" + std::to_string(i) + "]\r\n";
    text += "[SETTING]\r\n[FORMAT]\r\n.\r\n"; // these headers add no entry
    read = Read(text);
    EXPECT_EQ(read.result, 1);
    EXPECT_TRUE(read.messages.empty());
    // The number is written out, unlike in the loop above, so a change of MAX_ENTRIES is noticed
    // here; users' files depend on it.
    ASSERT_EQ(read.entries.size(), 1024u);
    EXPECT_EQ(TextOf(read.entries[1023], P::NAME), "E1023");

    read = Read(text + "[Extra]\r\nTYPE=VALUE\r\n");
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.messages, Messages(1 + 1024 + 3 + 1, "[Extra]"));
    EXPECT_EQ(read.entries.size(), 1024u);
}

TEST_F(DefinitionTest, RefusesLinesLongerThan1023Bytes) {
    // The limit counts the bytes of the line without its line end: 1023 bytes followed by CR LF
    // are accepted.
    const std::string fits(1023, 'x'), tooLong(1024, 'x');
    Outcome read = Read("[FORMAT]\r\n" + fits + "\r\n");
    EXPECT_EQ(read.result, 1);
    EXPECT_EQ(read.format, fits + "\r\n");

    // "VALUE=" takes 6 bytes, so 1017 more make a line of exactly 1023; the key counts towards the
    // limit.
    read = Read("[E]\r\nVALUE=" + std::string(1017, 'v'));
    EXPECT_EQ(read.result, 1);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(TextOf(read.entries[0], P::VALUE), std::string(1017, 'v'));

    // Even where a line is otherwise never bad: in the body and as a comment. The
    // message holds the line's first 1023 bytes.
    const std::string cut(1023, 'x');
    std::string comment(1024, 'c');
    comment[0] = ';';
    // In all four rows the long line is the second one, which is why the check below can use a
    // fixed line number. The rows vary how it ends: with CR LF, at the end of the text, and with
    // LF.
    const std::pair<std::string, std::string> cases[] = {
        {"[FORMAT]\r\n" + tooLong + "\r\n.", cut},
        {"[FORMAT]\r\n" + tooLong, cut},
        {"[FORMAT]\n" + tooLong + "\n", cut},
        {"\r\n" + comment, comment.substr(0, 1023)},
    };
    for (const auto& [text, raw] : cases) {
        SCOPED_TRACE(Escaped(text.substr(0, 12)));
        read = Read(text);
        EXPECT_EQ(read.result, 0);
        EXPECT_EQ(read.messages, Messages(2, raw));
        // A refused body line adds nothing, not even the part that would have fitted.
        EXPECT_EQ(read.format, "");
    }
}

// The open section carries over from one call to the next: "TYPE=PATTERN" is good only because
// "[A]" came before it. The empty Parse beforehand puts the parser in its starting state. After a
// refused line further calls still get an answer of their own; stopping at the first bad line is
// Parse's doing.
TEST_F(DefinitionTest, ParseLineAnswersLineByLine) {
    CDefinition definition;
    ASSERT_TRUE(definition.Parse(""));
    EXPECT_TRUE(definition.ParseLine("[A]"));
    EXPECT_TRUE(definition.ParseLine("TYPE=PATTERN"));
    EXPECT_FALSE(definition.ParseLine("TYPE=bad"));
    EXPECT_FALSE(definition.ParseLine("bad"));
}

TEST_F(DefinitionTest, ManagesItsEntries) {
    CDefinition definition;
    EXPECT_EQ(definition.GetEntryCount(), 0);
    EXPECT_EQ(definition.GetFormat(), "");
    EXPECT_EQ(definition.GetEndian(), 1);

    for (int i = 0; i < MAX_ENTRIES; ++i)
        ASSERT_TRUE(definition.AddEntry());
    // At the limit AddEntry answers false and leaves the count as it was; clearing the entries
    // makes room again.
    EXPECT_FALSE(definition.AddEntry());
    EXPECT_EQ(definition.GetEntryCount(), MAX_ENTRIES);
    definition.ClearEntries();
    EXPECT_EQ(definition.GetEntryCount(), 0);
    EXPECT_TRUE(definition.AddEntry());
    EXPECT_EQ(definition.GetEntryCount(), 1);

    CDefinition parsed;
    ASSERT_TRUE(parsed.Parse("[SETTING]\r\nENDIAN=BIG\r\n[A]\r\n[FORMAT]\r\nx"));
    // Reset takes back more than the entries: the template becomes empty and the byte order
    // returns to little endian, so a definition can be used for another text.
    parsed.Reset();
    EXPECT_EQ(parsed.GetEntryCount(), 0);
    EXPECT_EQ(parsed.GetFormat(), "");
    EXPECT_EQ(parsed.GetEndian(), 1);
}

TEST_F(DefinitionTest, CopyEntriesAssignsOnlyWhenAllFit) {
    CDefinition definition;
    ASSERT_TRUE(definition.Parse("[A]\r\nTYPE=VALUE\r\nVALUE=1\r\n[B]\r\nTYPE=OFFSET\r\nVALUE=A"));

    CValueEntry array[3];
    array[0].SetValue(9);
    // Two entries do not fit into one element, and the call refuses as a whole. The first element
    // keeps its defaults although the entry A alone would have fitted, so a caller does not end up
    // with half a definition.
    EXPECT_FALSE(definition.CopyEntries(array, 1));
    EXPECT_EQ(Describe(array[0]), Describe(CValueEntry()));

    // The count is the room in the array, not the number of entries wanted. Three places for two
    // entries are fine, and the third element is left alone.
    EXPECT_TRUE(definition.CopyEntries(array, 3));
    EXPECT_EQ(Describe(array[0]), "name=A type=3 text=1 length=0 start=0 forward=1");
    EXPECT_EQ(Describe(array[1]), "name=B type=1 text=A length=0 start=0 forward=1");
    EXPECT_EQ(Describe(array[2]), Describe(CValueEntry()));
    EXPECT_TRUE(array[0].IsResolved()); // the target's value is left alone
    EXPECT_EQ(array[0].GetValue(), 9u);
    EXPECT_FALSE(array[1].IsResolved());
}

} // namespace

// Each entry's line and each template line's file line, counted as bad-line messages
// count them, in both line-end modes.
TEST_F(DefinitionTest, KnowsTheLineOfEveryEntryAndTemplateLine) {
    for (const std::string_view end : {"\r\n"sv, "\n"sv}) {
        std::string text;
        for (std::string_view line :
             {"; a comment"sv, "[A]"sv, "TYPE=PATTERN"sv, ""sv, "[FORMAT]"sv, "(A:X)"sv, "."sv,
              "[B]"sv, "TYPE=VALUE"sv, "[FORMAT]"sv, "second"sv, "third"sv}) {
            text += line;
            text += end;
        }
        CDefinition definition;
        ASSERT_TRUE(definition.Parse(text));
        ASSERT_EQ(definition.GetEntryCount(), 2);
        EXPECT_EQ(definition.GetEntryLine(0), 2);
        EXPECT_EQ(definition.GetEntryLine(1), 8);
        EXPECT_EQ(definition.GetFormatFileLine(1), 6);
        EXPECT_EQ(definition.GetFormatFileLine(2), 11);
        EXPECT_EQ(definition.GetFormatFileLine(3), 12);
        EXPECT_EQ(definition.GetFormatFileLine(4), 0);
        EXPECT_EQ(definition.GetFormatFileLine(0), 0);
    }
}

// Adds real files to the tests: the text is written to the scratch folder, opened as a CFile and
// handed to ReadDefinition.
class DefinitionFileTest : public CScratchFolderTest {
protected:
    CResult<CDefinitionFile, CDefinitionFailure> ReadFile(const std::string& bytes,
                                                          uint64_t size = 0) {
        const std::filesystem::path path = m_dir / "d.wib";
        WriteText(path.string(), bytes);
        // Growing the file this way fills the added part with NUL bytes. A size that is not larger
        // than the text, such as the default 0, leaves the file as written.
        if (size > bytes.size())
            std::filesystem::resize_file(path, size);
        CFile file;
        // An ASSERT would return from the function without a value, which does not compile here,
        // so a failed open is recorded with EXPECT.
        EXPECT_TRUE(file.Open(path.string(), CFile::modeRead | CFile::shareDenyNone));
        return ReadDefinition(file);
    }
};

TEST_F(DefinitionFileTest, ReadsTheTextUpToTheFirstNul) {
    // 512 MiB of NUL bytes after the text are never read (a sparse file costs no disk).
    const auto read = ReadFile("[A]\r\nTYPE=VALUE\r\nVALUE=1\r\n", uint64_t{512} << 20);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, "[A]\r\nTYPE=VALUE\r\nVALUE=1\r\n");
    EXPECT_EQ(read->definition.GetEntryCount(), 1);
    EXPECT_EQ(read->definition.GetEntryLine(0), 1);
}

TEST_F(DefinitionFileTest, ReadsEveryByteOfTextsAroundThePieceSize) {
    // A small file is read in one piece and a large one in several: every length near
    // the piece size, and a NUL byte as the last byte, gives the whole text.
    for (const size_t length : {size_t{10}, size_t{65535}, size_t{65536}, size_t{65537},
                                size_t{131072}, size_t{200001}}) {
        std::string text = "[FORMAT]\r\n";
        while (text.size() < length)
            text += "some text of the template\r\n";
        // The loop overshoots and this cuts back to the wanted length, perhaps in the middle of a
        // line or between CR and LF. That does no harm, since lines in the template body are
        // accepted whatever they hold.
        text.resize(length);
        const auto read = ReadFile(text);
        ASSERT_TRUE(read) << length;
        EXPECT_EQ(read->text, text) << length;
        // The added NUL falls at a different place against the piece boundary for the different
        // lengths; for 65536 it is the first byte after that many. The returned text must stop
        // just before it.
        const auto cut = ReadFile(text + std::string(1, '\0'));
        ASSERT_TRUE(cut) << length;
        EXPECT_EQ(cut->text, text) << length;
    }
}

TEST_F(DefinitionFileTest, RefusesATextLongerThanTheBound) {
    // A long template of short lines: every line is good, the whole is too much.
    std::string text = "[FORMAT]\r\n";
    // The loop ends with at least one byte more than the bound, while the individual lines stay
    // short, so the total size is the only reason for a refusal.
    while (text.size() <= MAX_DEFINITION_BYTES)
        text += "(A:X) some text of the template\r\n";
    const auto refused = ReadFile(text);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error().code, DefinitionError::TooLarge);
    EXPECT_EQ(refused.Error().Message(Language::English),
              "The definition file is too large: its text may be at most " +
                  std::to_string(MAX_DEFINITION_BYTES) + " bytes.");
    // The same text cut at the bound, or ended by a NUL byte within it, is read.
    text.resize(MAX_DEFINITION_BYTES);
    // Drops the piece of a line left by the cut, so the text ends with a whole line and is at most
    // as long as the bound.
    text.resize(text.rfind('\n') + 1);
    EXPECT_TRUE(ReadFile(text));
    // The 2 MiB behind the NUL are one overlong line. They count neither towards the bound nor as
    // a line, since the text has ended before them.
    EXPECT_TRUE(ReadFile(text + std::string(1, '\0') + std::string(2 << 20, 'x')));
    // A bad line is reported as the parser reports it.
    const auto bad = ReadFile("[A]\r\nNOKEY\r\n");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.Error().code, DefinitionError::BadLine);
    // The details in badLine are looked at after the code has been checked, as they describe the
    // BadLine case and not TooLarge.
    EXPECT_EQ(bad.Error().badLine.lineNumber, 2);
}

// A line that an editor saved as UTF-8, or that holds bytes no CP932 text has, is found
// by its line number as the reader counts lines; CP932 text, Japanese included, is not.
TEST(FirstLineNotCp932Test, FindsTheFirstLineThatIsNotCodePage932) {
    // Looking at byte pairs alone would not pass this table. In the row with 名前 in UTF-8 the bytes
    // split into E5 90, 8D E5 and 89 8D, all well-formed CP932 pairs, and C3 A9 in the row with LF
    // line ends reads as two half-width katakana. Those lines have to be recognised as UTF-8. The
    // half-width row B1 B2 B3 is not valid UTF-8 and must pass.
    const struct {
        // An owned string, so that rows can be joined around a real NUL byte, which a plain
        // literal would end at.
        std::string text;
        int line;
    } cases[] = {
        {"[A]\r\nTYPE=VALUE\r\n", 0},
        {"[\x96\xbc\x91O]\r\nVALUE=\x95\\\r\n", 0},                // 名前, 表: CP932
        {"; \xb1\xb2\xb3 half-width\r\n", 0},                      // ｱｲｳ
        {"[A]\r\n; \xe5\x90\x8d\xe5\x89\x8d\r\n", 2},              // 名前 in UTF-8
        {"\xef\xbb\xbf[A]\r\n", 1},                                // a UTF-8 byte order mark
        {"[A]\r\n\r\n; \xff\r\n", 3},                              // no CP932 text has 0xFF
        {"[A]\n;\n; caf\xc3\xa9\n", 3},                            // LF line ends
        {"[A]\r\n\x82", 2},                                        // a lead byte at the end
        {"; \xe5\x90\x8d\r\n" + std::string(1, '\0') + "\xff", 1}, // stops at the NUL
        {"; fine\r\n" + std::string(1, '\0') + "\xff", 0},
    };
    // 0 means that no such line was found. In the last row the 0xFF lies behind the NUL, outside
    // the text, and so does not count.
    for (const auto& c : cases)
        EXPECT_EQ(FirstLineNotCp932(c.text), c.line) << Escaped(c.text);
}
