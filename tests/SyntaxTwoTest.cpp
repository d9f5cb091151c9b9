// Definitions of the second syntax (SYNTAX=2) searched whole, through the search command:
// each extension's cases and failures over a small PE file, the keys the first syntax
// refuses, the checking run's fallbacks and expectations, and sections of a memory dump.
#include "engine/FileSearch.h"
#include "messages/Language.h"
#include "platform/TextCodec.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/UniqueFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// A PE32 file of 0x600 bytes: .text at file 0x200 (RVA 0x1000), .data at 0x400 (RVA
// 0x2000), image base 0x400000. The bytes 48 8B 05 stand at 0x10 (in the headers), 0x220
// and 0x480; at 0x224 a rel32 operand points 0x1000 bytes on, into .data (0x2228,
// file 0x428); at 0x300 "E8 rel32" calls 0x1000 (file 0x200); 0x400 holds 0x00401234.
std::string Target() {
    // Each section takes 0x200 bytes on disk and in memory, but the gap between offset and RVA
    // differs: 0xE00 for .text, 0x1C00 for .data. A test that mixed up the two kinds of address
    // would therefore get a wrong number and not pass by luck.
    std::string pe = BuildPe(false,
                             {{".text", 0x200, 0x1000, 0x200, 0x200, PE_CODE},
                              {".data", 0x200, 0x2000, 0x200, 0x400, PE_DATA}},
                             0x600);
    // Three copies, one in the headers and one in each section, let a case tell by the offset
    // alone which START or SECTION took effect.
    for (size_t at : {0x10, 0x220, 0x480}) {
        pe[at] = '\x48';
        pe[at + 1] = '\x8B';
        pe[at + 2] = '\x05';
    }
    // File 0x224 is RVA 0x1024, so the operand ends at RVA 0x1028. Adding 0x1000 gives RVA 0x2028,
    // which is 0x28 into .data, or file 0x428.
    PutLittleEndian(pe, 0x224, 0x1000, 4);
    PutLittleEndian(pe, 0x300, 0xE8, 1);
    // The call at file 0x300 has RVA 0x1100 and its operand ends at 0x1105. The distance back to
    // 0x1000 is -0x105, which the cast turns into 0xFFFFFEFB for the four bytes written.
    PutLittleEndian(pe, 0x301, static_cast<uint32_t>(0x1000 - 0x1105), 4);
    PutLittleEndian(pe, 0x400, 0x00401234, 4);
    // Written low byte first, this leaves C0 C1 C2 C3 at 0x4F0 to 0x4F3. The fallback cases search
    // for these bytes, and the last one is negative when read as a signed byte.
    PutLittleEndian(pe, 0x4F0, 0xC3C2C1C0, 4);
    return pe;
}

const std::string SYNTAX2 = "[SETTING]\r\nSYNTAX=2\r\n";

// Every line gets its CRLF, the last one included, so results can be joined to each other and to
// Show without a separator.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The template prints every entry named, in hexadecimal.
std::string Show(std::initializer_list<std::string> names) {
    // For {"P"} this gives the line "P=(P:X)", which prints as "P=10" when P is 0x10. Names
    // outside the parentheses are copied as plain text, and a line with a single dot closes the
    // section.
    std::string text = "[FORMAT]\r\n";
    for (const std::string& name : names)
        text += name + "=(" + name + ":X)\r\n";
    return text + ".\r\n";
}

// Gives every test a folder of its own and runs a definition against a target through real files,
// as the command does.
class SyntaxTwoTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no search runs without a folder
    // to write in.
    void SetUp() override {
        m_dir = CreateUniqueFolder("wib2-syntax2-");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The request is taken by value and its paths are overwritten, so a caller sets only options
    // such as checkPatterns or reading.mapped. Each call replaces the two files of the call
    // before.
    SearchOutcome Search(const std::string& definition, const std::string& target,
                         SearchRequest request = {}) {
        const fs::path definitionPath = m_dir / "def.wib";
        const fs::path targetPath = m_dir / "target.bin";
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the search opens the file. Binary mode keeps the CRLFs and the target's
        // bytes as they are.
        std::ofstream(definitionPath, std::ios::binary) << definition;
        std::ofstream(targetPath, std::ios::binary) << target;
        request.definitionPath = definitionPath.string();
        request.targetPath = targetPath.string();
        request.workFilePath.clear();
        return RunFileSearch(request);
    }

    fs::path m_dir;
};

// One row of the table below. Rows that must fail set ok to false, and expected then holds the
// message in place of the result text.
struct Case {
    const char* name;
    std::string definition; // after SYNTAX=2
    std::string expected;   // the result text, or the English message of the failure
    bool ok = true;
};

// Each case is a complete search over a fresh Target(), so no case depends on another. All results
// are hexadecimal, since Show prints them with X.
TEST_F(SyntaxTwoTest, ExtensionsGiveTheirValuesAndFailures) {
    // The entry is left open after its TYPE line, so each case goes on with its own VALUE and
    // further keys of P.
    const std::string PAT = "[P]\r\nTYPE=PATTERN\r\n";
    // Some of the sums: START=0x21 in .text is file 0x221, one past the copy at 0x220, so nothing
    // is found. s8(0x4F3) reads C3 as -0x3D, and adding 0x100 gives C3. The off case computes
    // 0x401234 - 0x400000 - 0x234 + 0x1000 = 0x2000, which is file 0x400. u32(0x5FE) needs bytes
    // up to 0x601, but the file ends at 0x5FF. In the last case u8 without a parenthesis is the
    // entry, 5, and u8(0x400) is the function, 0x34: together 0x39.
    const Case CASES[] = {
        // Patterns.
        {"nibbles", PAT + Lines({"VALUE=4? 8B ?5"}) + Show({"P"}), "P=10\r\n"},
        {"single wildcard", PAT + Lines({"VALUE=48 ? 05", "START=0x11"}) + Show({"P"}),
         "P=220\r\n"},
        {"paste with mask",
         PAT + Lines({"VALUE=\\x48\\x8B\\x00", "MASK=xx?", "START=0x100"}) + Show({"P"}),
         "P=220\r\n"},
        {"mask of another length", PAT + Lines({"VALUE=\\x48\\x8B", "MASK=x"}) + Show({"P"}),
         "The pattern is not valid.\r\nEntry: P", false},
        // Sections: START counts from the section's start, the value is a file offset.
        {"section", PAT + Lines({"VALUE=48 8B 05", "SECTION=.data"}) + Show({"P"}), "P=480\r\n"},
        {"section from start",
         PAT + Lines({"VALUE=48 8B 05", "SECTION=.text", "START=0x21"}) + Show({"P"}),
         "P is not found", false},
        {"section backward",
         PAT + Lines({"VALUE=48 8B 05", "SECTION=.text", "START=0x1FF", "FORWARD=NO"}) +
             Show({"P"}),
         "P=220\r\n"},
        {"unknown section", PAT + Lines({"VALUE=48 8B 05", "SECTION=.rdata"}) + Show({"P"}),
         "No section of the target has this name.\r\nEntry: P\r\nSection: .rdata", false},
        // Fallbacks, tried in order.
        {"fallback",
         PAT + Lines({"VALUE=11 22 33", "FALLBACK=44 55", "FALLBACK=C0 C1"}) + Show({"P"}),
         "P=4F0\r\n"},
        {"value first", PAT + Lines({"VALUE=C1 C2", "FALLBACK=C0 C1"}) + Show({"P"}), "P=4F1\r\n"},
        {"bad fallback", PAT + Lines({"VALUE=C1 C2", "FALLBACK=C0 C"}) + Show({"P"}),
         "The pattern is not valid.\r\nEntry: P", false},
        // Functions.
        {"u32 and s8",
         Lines({"[A]", "TYPE=VALUE", "VALUE=u32(0x400)", "[B]", "TYPE=VALUE",
                "VALUE=s8(0x4F3)+0x100"}) +
             Show({"A", "B"}),
         "A=401234\r\nB=C3\r\n"},
        {"rel32 across sections",
         PAT + Lines({"VALUE=48 8B 05", "START=0x200", "[T]", "TYPE=OFFSET", "VALUE=rel32(P+4)"}) +
             Show({"T"}),
         "T=428\r\n"},
        {"call target",
         Lines({"[C]", "TYPE=PATTERN", "VALUE=E8 ?? ?? ?? ??", "[T]", "TYPE=OFFSET",
                "VALUE=rel32(C + 1)"}) +
             Show({"T"}),
         "T=200\r\n"},
        {"conversions",
         Lines({"[R]", "TYPE=VALUE", "VALUE=rva(0x210)", "[V]", "TYPE=VALUE", "VALUE=va(0x210)",
                "[O]", "TYPE=OFFSET", "VALUE=off(u32(0x400) - 0x400000 - 0x234 + 0x1000)"}) +
             Show({"R", "V", "O"}),
         "R=1010\r\nV=401010\r\nO=400\r\n"},
        {"reference of a function",
         Lines({"[R]", "TYPE=REFERENCE", "VALUE=off(0x2000)", "LENGTH=4"}) + Show({"R"}),
         "R=401234\r\n"},
        {"unknown function", Lines({"[A]", "TYPE=VALUE", "VALUE=u24(0)"}) + Show({"A"}),
         "No function has this name.\r\nEntry: A\r\nFunction: u24", false},
        {"argument count", Lines({"[A]", "TYPE=VALUE", "VALUE=u8(1, 2)"}) + Show({"A"}),
         "A function takes one argument.\r\nEntry: A\r\nFunction: u8", false},
        {"read outside", Lines({"[A]", "TYPE=VALUE", "VALUE=u32(0x5FE)"}) + Show({"A"}),
         "A function reads outside the target.\r\nEntry: A\r\nFunction: u32", false},
        {"no address", Lines({"[A]", "TYPE=VALUE", "VALUE=off(0x9000)"}) + Show({"A"}),
         "The target's headers map no such address.\r\nEntry: A\r\nFunction: off", false},
        {"malformed", Lines({"[A]", "TYPE=VALUE", "VALUE=u8(0"}) + Show({"A"}),
         "The value of entry A cannot be computed: its expression has a \"(\" without its \")\" "
         "or a \")\" without its \"(\".",
         false},
        {"entry names still work",
         Lines({"[u8]", "TYPE=VALUE", "VALUE=5", "[A]", "TYPE=VALUE", "VALUE=u8+u8(0x400)"}) +
             Show({"A"}),
         "A=39\r\n"},
    };
    // The loop uses EXPECT and names the case in each check, so one failing case does not hide
    // those after it.
    for (const Case& c : CASES) {
        const SearchOutcome outcome = Search(SYNTAX2 + c.definition, Target());
        if (c.ok) {
            EXPECT_EQ(StatusOf(outcome), SearchStatus::Ok)
                << c.name << ": " << OutcomeMessage(outcome, Language::English);
            EXPECT_EQ(outcome->resultText, c.expected) << c.name;
            continue;
        }
        EXPECT_EQ(StatusOf(outcome), SearchStatus::RunFailed) << c.name;
        // "P is not found" in the table is only a marker, not the text of the message. Those cases
        // are checked by their error code, and the others by their exact English message.
        if (std::string(c.expected) != "P is not found") {
            EXPECT_EQ(OutcomeMessage(outcome, Language::English), c.expected) << c.name;
        } else {
            EXPECT_EQ(outcome.Error().failure.code, SearchError::PatternNotFound) << c.name;
        }
    }
}

// The second syntax's keys are bad lines in the first, and so is a syntax that cannot be
// the file's.
TEST_F(SyntaxTwoTest, FirstSyntaxRefusesTheNewKeys) {
    const std::string PAT = "[P]\r\nTYPE=PATTERN\r\nVALUE=48 8B 05\r\n";
    const struct {
        const char* name;
        std::string definition;
        // Counted from 1 over the whole definition, so 0 is free to mean that the definition is
        // accepted and the search succeeds.
        int badLine; // 0: read
    } CASES[] = {
        {"section in syntax 1", PAT + "SECTION=.text\r\n", 4},
        {"fallback in syntax 1", PAT + "FALLBACK=48\r\n", 4},
        {"mask in syntax 1", PAT + "MASK=xxx\r\n", 4},
        {"expect in syntax 1", PAT + "EXPECT=P\r\n", 4},
        {"syntax 1 said", "[SETTING]\r\nSYNTAX=1\r\n" + PAT + "SECTION=.text\r\n", 6},
        {"syntax 3", "[SETTING]\r\nSYNTAX=3\r\n" + PAT, 2},
        {"syntax after an entry", PAT + "[SETTING]\r\nSYNTAX=2\r\n", 5},
        {"mask before type", SYNTAX2 + "[P]\r\nMASK=xx\r\n", 4},
        {"section of a value", SYNTAX2 + "[V]\r\nTYPE=VALUE\r\nSECTION=.text\r\n", 5},
        {"empty section", SYNTAX2 + PAT + "SECTION=\r\n", 6},
        {"expect of a value", SYNTAX2 + "[V]\r\nTYPE=VALUE\r\nVALUE=1\r\nEXPECT=V\r\n", 0},
        {"syntax 2", SYNTAX2 + PAT + "SECTION=.text\r\nFALLBACK=48\r\nMASK=xxx\r\n", 0},
    };
    for (const auto& c : CASES) {
        const SearchOutcome outcome = Search(c.definition, Target());
        if (c.badLine == 0) {
            EXPECT_EQ(StatusOf(outcome), SearchStatus::Ok) << c.name;
            continue;
        }
        // ASSERT, because the line number read next belongs to a definition failure and to no
        // other outcome.
        ASSERT_EQ(StatusOf(outcome), SearchStatus::BadDefinition) << c.name;
        EXPECT_EQ(outcome.Error().definitionFailure.badLine.lineNumber, c.badLine) << c.name;
    }
}

// A checking run says which pattern found each entry and how each EXPECT came out.
TEST_F(SyntaxTwoTest, CheckingRunReportsFallbacksAndExpectations) {
    // EXPECT holds when its expression is not zero, so "!" turns a difference of zero into
    // success. P is 0x4F0, and !(0) is 1. V is 0x401234: 0x234 / 0x1000 is 0 in whole numbers, and
    // ! makes it 1. W-1 is 0 and fails. The last two cannot be computed at all: 0x9999 lies past
    // the 0x600 bytes of the target, and no entry is called Nobody.
    const std::string definition = SYNTAX2 + Lines({"[P]",
                                                    "TYPE=PATTERN",
                                                    "VALUE=11 22 33",
                                                    "FALLBACK=C0 C1",
                                                    "EXPECT=!(P-0x4F0)",
                                                    "[Q]",
                                                    "TYPE=PATTERN",
                                                    "VALUE=C1 C2",
                                                    "FALLBACK=C0",
                                                    "[V]",
                                                    "TYPE=VALUE",
                                                    "VALUE=u32(0x400)",
                                                    "EXPECT=!((V-0x401000)/0x1000)",
                                                    "[W]",
                                                    "TYPE=VALUE",
                                                    "VALUE=1",
                                                    "EXPECT=W-1",
                                                    "[X]",
                                                    "TYPE=VALUE",
                                                    "VALUE=2",
                                                    "EXPECT=u8(0x9999)",
                                                    "[Y]",
                                                    "TYPE=VALUE",
                                                    "VALUE=3",
                                                    "EXPECT=Nobody"});
    SearchRequest request;
    // The definition has no [FORMAT], so this test looks only at the details of the outcome and
    // not at a result text.
    request.checkPatterns = true;
    const SearchOutcome outcome = Search(definition, Target(), request);
    EXPECT_EQ(DetailsOf(outcome).syntax, 2);
    // Only P and Q are patterns, so the four VALUE entries add no finding. The size is asserted
    // first because the lines below index the vector.
    ASSERT_EQ(DetailsOf(outcome).findings.size(), 2u);
    EXPECT_EQ(DetailsOf(outcome).findings[0].state, PatternState::Found);
    EXPECT_EQ(DetailsOf(outcome).findings[0].offset, 0x4F0u);
    // 0 stands for VALUE and 1 for the first FALLBACK. P needed its fallback, while Q was found by
    // its own VALUE although its fallback would match as well.
    EXPECT_EQ(DetailsOf(outcome).findings[0].foundBy, 1);
    EXPECT_EQ(DetailsOf(outcome).findings[1].foundBy, 0);
    EXPECT_EQ(DetailsOf(outcome).entries[0].GetFoundBy(), 1);
    // Q has no EXPECT, so the five belong to P, V, W, X and Y, in the order of the definition.
    ASSERT_EQ(DetailsOf(outcome).expectations.size(), 5u);
    EXPECT_EQ(DetailsOf(outcome).expectations[0].state, ExpectationState::Holds);
    EXPECT_EQ(DetailsOf(outcome).expectations[1].state, ExpectationState::Holds);
    EXPECT_EQ(DetailsOf(outcome).expectations[2].state, ExpectationState::Fails);
    // An expectation that cannot be computed is Unchecked, which is kept apart from one that came
    // out as zero. The error and the subject say what stopped it.
    EXPECT_EQ(DetailsOf(outcome).expectations[3].state, ExpectationState::Unchecked);
    EXPECT_EQ(DetailsOf(outcome).expectations[3].error, SearchError::FunctionOutsideFile);
    EXPECT_EQ(DetailsOf(outcome).expectations[3].subject, "u8");
    EXPECT_EQ(DetailsOf(outcome).expectations[4].error, SearchError::NameNotFound);
    EXPECT_EQ(DetailsOf(outcome).expectations[4].subject, "Nobody");
}

// A pattern may run to the end of its line, in pairs as in pasted bytes.
TEST_F(SyntaxTwoTest, PatternsRunToTheLineLimit) {
    // The target has no PE headers, and its bytes come from a fixed seed. The standard fixes the
    // output of mt19937, so every run searches the same data.
    std::string target(2000, '\0');
    std::mt19937 random(9);
    for (char& b : target)
        b = static_cast<char>(random());
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string pairs, pasted;
    for (size_t k = 0; k < 330; ++k) {
        // Through unsigned char, b >> 4 stays within 0 to 15. A negative char would index outside
        // DIGITS.
        const unsigned char b = static_cast<unsigned char>(target[1000 + k]);
        pairs += (k ? " " : "") + std::string{DIGITS[b >> 4], DIGITS[b & 0xF]};
        // A pasted byte takes four characters and a pair three. 250 pasted bytes make 1000
        // characters, where all 330 would make 1320 and overrun the line.
        if (k < 250)
            pasted += std::string("\\x") + DIGITS[b >> 4] + DIGITS[b & 0xF];
    }
    for (const std::string& text : {pairs, pasted}) {
        // The 6 is the length of "VALUE=". The pairs come to 330 * 3 - 1 + 6 = 995 characters and
        // the pasted form to 1006, both within 1023.
        ASSERT_LE(text.size() + 6, 1023u);
        const SearchOutcome outcome =
            Search(SYNTAX2 + Lines({"[P]", "TYPE=PATTERN", "VALUE=" + text}) + Show({"P"}), target);
        ASSERT_EQ(StatusOf(outcome), SearchStatus::Ok)
            << OutcomeMessage(outcome, Language::English);
        // The pattern was copied from offset 1000, which is 0x3E8.
        EXPECT_EQ(outcome->resultText, "P=3E8\r\n");
    }
}

// A memory dump holds each section at its RVA: SECTION finds the section there.
TEST_F(SyntaxTwoTest, SectionsOfAMemoryDump) {
    // The headers are those of Target(), but the image runs to 0x2200 so that .data fits at its
    // RVA, 0x2000 to 0x21FF.
    std::string dump = BuildPe(false,
                               {{".text", 0x200, 0x1000, 0x200, 0x200, PE_CODE},
                                {".data", 0x200, 0x2000, 0x200, 0x400, PE_DATA}},
                               0x2200);
    // The copy at 0x1010 lies in .text as mapped. A search that ignored SECTION would stop there
    // and not at 0x2040.
    for (size_t at : {0x1010, 0x2040}) {
        dump[at] = '\x48';
        dump[at + 1] = '\x8B';
    }
    const std::string definition = SYNTAX2 +
                                   Lines({"[P]", "TYPE=PATTERN", "VALUE=48 8B", "SECTION=.data",
                                          "[R]", "TYPE=VALUE", "VALUE=rva(P)"}) +
                                   Show({"P", "R"});
    SearchRequest request;
    // With this set, an offset in the dump is itself the RVA, so rva(P) must give back P
    // unchanged.
    request.reading.mapped = true;
    const SearchOutcome mapped = Search(definition, dump, request);
    ASSERT_EQ(StatusOf(mapped), SearchStatus::Ok) << OutcomeMessage(mapped, Language::English);
    EXPECT_EQ(mapped->resultText, "P=2040\r\nR=2040\r\n");
    // Read as a file on disk, .data lies at 0x400 and holds no such bytes.
    const SearchOutcome onDisk = Search(definition, dump);
    EXPECT_EQ(onDisk.Error().failure.code, SearchError::PatternNotFound);
}

// A file that is neither PE nor ELF has no sections, and maps no address.
TEST_F(SyntaxTwoTest, RawFilesHaveNoSections) {
    // The s suffix keeps the length of the literal. Made from a plain char pointer, the string
    // would end at the first zero byte, after four bytes and not seven.
    const std::string raw = "\x48\x8B\x05\x10\x00\x00\x00"s;
    SearchOutcome outcome =
        Search(SYNTAX2 + Lines({"[P]", "TYPE=PATTERN", "VALUE=48", "SECTION=.text"}), raw);
    EXPECT_EQ(outcome.Error().failure.code, SearchError::SectionNotFound);
    // In Japanese the message comes first, the entry and the section on lines of their own.
    EXPECT_EQ(OutcomeMessage(outcome, Language::Japanese),
              Utf8ToCp932("セクションが見つかりません。\r\nP\r\nセクション: .text"));
    outcome = Search(SYNTAX2 + Lines({"[A]", "TYPE=VALUE", "VALUE=rva(0)"}), raw);
    EXPECT_EQ(outcome.Error().failure.code, SearchError::FunctionNoAddress);
    // rel32 needs no headers here: the operand at 3 is 0x10 and ends at 7, and 7 + 0x10 is 0x17.
    // Only the conversions of addresses fail on such a file.
    outcome = Search(SYNTAX2 + Lines({"[A]", "TYPE=VALUE", "VALUE=rel32(3)"}) + Show({"A"}), raw);
    ASSERT_EQ(StatusOf(outcome), SearchStatus::Ok);
    EXPECT_EQ(outcome->resultText, "A=17\r\n");
}

} // namespace
