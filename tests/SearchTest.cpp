// Whole searches from two files on disk: definition text and target bytes in, the
// result text or the exact error text out, and no work file left behind.
#include "digest/MD5.h"
#include "engine/FileSearch.h"
#include "engine/SearchEngine.h"
#include "platform/File.h"
#include "tests/support/SearchOutcomeText.h"
#include "tests/support/UniqueFolder.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

// Found by argument-dependent lookup, so it lives beside the enum, outside the unnamed namespace.
static void PrintTo(SearchStatus status, std::ostream* os) {
    // The enumerator's value is the index into this table, so the texts must stand in the order of
    // the enumerators of SearchStatus, and a new status needs its text at the same place. An
    // enumerator without one would read past the end of the array.
    static const char* const names[] = {"Ok", "PathNotFound", "OpenFailed", "BadDefinition",
                                        "RunFailed"};
    *os << names[static_cast<int>(status)];
}

namespace {

// Keeps the process on one of its processors while it lives, when asked and where the
// system lets a test do so (Linux): the search then takes its one-processor ways.
class CProcessorPin {
public:
    explicit CProcessorPin(bool pin) {
#if defined(__linux__)
        if (!pin || sched_getaffinity(0, sizeof m_saved, &m_saved) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        m_pinned = sched_setaffinity(0, sizeof one, &one) == 0;
#else
        static_cast<void>(pin);
#endif
    }
    ~CProcessorPin() {
#if defined(__linux__)
        if (m_pinned)
            sched_setaffinity(0, sizeof m_saved, &m_saved);
#endif
    }
    CProcessorPin(const CProcessorPin&) = delete;
    CProcessorPin& operator=(const CProcessorPin&) = delete;

private:
#if defined(__linux__)
    cpu_set_t m_saved;
    bool m_pinned = false;
#endif
};

// The engine's messages, each ending in CR LF so that the detail follows on its own line.
const std::string LOOP = "\x92l\x82\xcc\x8eQ\x8f\xc6\x82\xaa\x83\x8b\x81[\x83v\x82\xb5\x82\xc4"
                         "\x82\xa2\x82\xdc\x82\xb7\x81\x42\x0d\x0a"; // 値の参照がループしています。
const std::string NOT_COMPUTABLE = "\x92l\x82\xaa\x8cv\x8eZ\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"
                                   "\x81\x42\x0d\x0a"; // 値が計算できません。
// The messages are Shift_JIS bytes. A trail byte that is itself a hexadecimal digit, such as 0x62
// for "b" or 0x43 for "C", is written as an escape too, because a hexadecimal escape takes in
// every digit that follows: "\x83" directly followed by "b" would be read as one oversized escape.
const std::string BAD_FORMAT =
    "\x83t\x83H\x81[\x83}\x83\x62\x83g\x82\xcc\x8ew\x92\xe8\x82\xaa"
    "\x95s\x90\xb3\x82\xc5\x82\xb7\x81\x42\x0d\x0a"; // フォーマットの指定が不正です。
const std::string BAD_PATTERN =
    "\x83p\x83^\x81[\x83\x93\x82\xcc\x8ew\x92\xe8\x82\xaa\x95s\x90"
    "\xb3\x82\xc5\x82\xb7\x81\x42\x0d\x0a"; // パターンの指定が不正です。
const std::string PATTERN_NOT_FOUND =
    "\x83p\x83^\x81[\x83\x93\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
    "\x82\xc5\x82\xb5\x82\xbd\x81\x42\x0d\x0a"; // パターンが見つかりませんでした。
const std::string OUT_OF_FILE =
    "\x92l\x82\xcc\x94\xcd\x88\xcd\x82\xaa\x83t\x83@\x83\x43\x83\x8b\x93\xe0\x82\xc9\x82\xa0"
    "\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\x0d\x0a"; // 値の範囲がファイル内にありません。
const std::string WORK_FILE =
    "\x8d\xec\x8b\xc6\x97p\x83t\x83@\x83\x43\x83\x8b\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab"
    "\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\x0d\x0a"; // 作業用ファイルを作成できませんでした。
const std::string NAME_NOT_FOUND =
    "\x92l\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82"
    "\xbd\x81\x42\x0d\x0a"; // 値が見つかりませんでした。

// Used where a byte-wise reader would go wrong: in a name, a pattern, an error detail and before a
// placeholder, a backslash and a semicolon in the template.
const std::string HYO = "\x95\\"; // 表: its second byte is a backslash
// An entry of this name cannot be reached from an expression. The scan ends the name at the "|"
// byte, so the text looks up the single byte 0x83 and reports that as missing.
const std::string PO = "\x83|";   // ポ: its second byte is "|"

// "[FORMAT]%d行目", and the same with ":" and the name.
std::string Short(int line) {
    // The number counts template lines from 1, starting after the [FORMAT] line, so Short(2)
    // stands for a fault in the second body line wherever the section begins in the definition.
    // This form is for a placeholder that cannot be parsed or printed.
    return BAD_FORMAT + "[FORMAT]" + std::to_string(line) + "\x8ds\x96\xda"; // 行目
}
// The form for a placeholder that was parsed but names no entry. The name is repeated as written,
// blanks included, so "( v :d)" on the first line gives Long(1, " v ").
std::string Long(int line, const std::string& name) {
    return Short(line) + ":" + name;
}

// The reader's message: "行%dの指定が正しくありません。\r\n\"%s\"".
std::string BadLine(int line, const std::string& raw) {
    return "\x8ds"s + std::to_string(line) + // 行
           "\x82\xcc\x8ew\x92\xe8\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xe8\x82\xdc\x82\xb9"
           "\x82\xf1\x81\x42\x0d\x0a" // の指定が正しくありません。\r\n
           "\"" +
           raw + "\"";
}

// Definition texts as an editor on Windows writes them: every line ends in CR LF.
std::string Entry(const std::string& name, std::initializer_list<std::string> keys) {
    // Keys are written as given and in the given order, with nothing added, so a case can leave
    // out TYPE or VALUE and see what the engine does without it. Since each text ends in CR LF,
    // entries are joined with a plain +, and the order of joining is the entries' index order.
    std::string text = "[" + name + "]\r\n";
    for (const std::string& key : keys)
        text += key + "\r\n";
    return text;
}
std::string Val(const std::string& name, const std::string& text) {
    return Entry(name, {"TYPE=VALUE", "VALUE=" + text});
}
std::string Off(const std::string& name, const std::string& text) {
    return Entry(name, {"TYPE=OFFSET", "VALUE=" + text});
}
// LENGTH is written in any case here. A case that wants the engine's own default, one byte, has to
// build the entry with Entry, as R0 in ReferenceLengths does.
std::string Ref(const std::string& name, const std::string& text, const std::string& length) {
    return Entry(name, {"TYPE=REFERENCE", "VALUE=" + text, "LENGTH=" + length});
}
std::string Pat(const std::string& name, const std::string& text, const std::string& start = "",
                bool forward = true) {
    // START and FORWARD are written only when they differ from the defaults, so the short calls
    // also test what the engine assumes without them: start at 0 and search forward.
    std::string body = Entry(name, {"TYPE=PATTERN", "VALUE=" + text});
    // An empty start means no START line at all, not a START line with an empty text.
    if (!start.empty())
        body += "START=" + start + "\r\n";
    if (!forward)
        body += "FORWARD=NO\r\n";
    return body;
}
std::string Format(std::initializer_list<std::string> lines) {
    // The closing "." line is part of what this returns. Cases about a template that just runs to
    // the end of the text write their [FORMAT] section by hand.
    std::string text = "[FORMAT]\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text + ".\r\n";
}
// The result of a template: every body line followed by CR LF.
std::string Out(std::initializer_list<std::string> lines) {
    // The last line gets its CR LF as well: Out({"-2"}) is "-2" and a line end. A run without a
    // template therefore expects "", not Out({""}), which would be one empty line.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// 16 bytes; a little-endian 0x12345678 at 8 and 0x9ABCDEF0 at 12.
const std::string T16 = "MZ\x90\x00\x03\x00\x00\x00\x78\x56\x34\x12\xF0\xDE\xBC\x9A"s;
// The digest of exactly the 16 bytes above, in lowercase as the engine prints it. It has to be
// worked out again whenever T16 changes.
const std::string T16_MD5 = "b5253806b3a55707844b13da85d237cd";

// 300 bytes: 4D 5A at 0, CA FE at 100 and 200, BE EF in the last two bytes, zeros elsewhere.
std::string PatternTarget() {
    std::string t(300, '\0');
    t[0] = '\x4D', t[1] = '\x5A';
    // Two copies of the same bytes make direction and start visible: from 150 a forward search
    // must give 200 and a backward one 100.
    t[100] = t[200] = '\xCA';
    t[101] = t[201] = '\xFE';
    // 298 is the last offset at which a two-byte pattern still fits into 300 bytes, which is the
    // offset a START beyond the end is pulled back to.
    t[298] = '\xBE', t[299] = '\xEF';
    return t;
}

enum class Expect { Ok, RunFailed, BadDefinition };
// Anonymous: no path, as the front ends give, so that the work file is one that no
// folder lists, made only once the text outgrows the staging buffer.
enum class WorkFile { Fresh, Stale, InMissingFolder, Anonymous };

// One search and its expected end. The work file comes last and has a default, so the three
// builders below can leave it out and the few cases that need another state set it afterwards.
struct SearchCase {
    // Becomes part of the test's name, so googletest requires letters, digits and underscores
    // only, and no name twice within one group.
    std::string name;
    std::string definition;
    std::string target;
    Expect expect;
    std::string text; // the result, the error text or the reader's message
    WorkFile workFile = WorkFile::Fresh;
};

// Lets googletest show the case by name in its listings and failure messages instead of dumping
// the object. It must stay in the namespace of SearchCase to be found.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

SearchCase Ok(std::string name, std::string def, std::string target, std::string result) {
    return {std::move(name), std::move(def), std::move(target), Expect::Ok, std::move(result)};
}
// The error is the whole expected message, a base text plus its detail, such as LOOP + "B". It may
// be empty: an entry without a type fails with no text at all.
SearchCase Fails(std::string name, std::string def, std::string target, std::string error) {
    return {std::move(name), std::move(def), std::move(target), Expect::RunFailed,
            std::move(error)};
}
// Takes no target, since these cases are about the definition alone; all of them run against T16.
SearchCase Refused(std::string name, std::string def, std::string message) {
    return {std::move(name), std::move(def), T16, Expect::BadDefinition, std::move(message)};
}

// Byte comparison that stays readable for results of a megabyte.
void ExpectBytes(const std::string& actual, const std::string& expected) {
    // EXPECT_EQ prints both strings when they differ, which is useful for a few lines but would
    // flood the log with the megabyte results of LargeCases.
    if (actual.size() < 4096 && expected.size() < 4096) {
        EXPECT_EQ(actual, expected);
        return;
    }
    // The sizes must agree before the comparison below, because this form of std::mismatch takes
    // no end for the second range and would read past a shorter one. A failure here leaves only
    // this helper; the calling test goes on with its other checks.
    ASSERT_EQ(actual.size(), expected.size());
    auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin());
    EXPECT_TRUE(mismatch.first == actual.end())
        << "first difference at byte " << (mismatch.first - actual.begin());
}

// Gives each test a folder of its own, so the check for leftover files sees nothing from other
// tests. EngineRunTest derives from this class and uses plain TEST_F, where no parameter is set,
// so nothing in this fixture may call GetParam.
class SearchTest : public testing::TestWithParam<SearchCase> {
protected:
    void SetUp() override {
        m_dir = CreateUniqueFolder("wib2-search-");
        // A fatal failure here keeps the test body from running. With an empty m_dir the paths
        // built from it would be relative, and the test would write into the current folder.
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void Write(const fs::path& path, const std::string& bytes) {
        // Binary mode keeps Windows from turning LF into CR LF, which would spoil both the LF-only
        // definitions and the targets. The stream is a temporary, so the file is flushed and
        // closed at the end of this statement, before the search opens it.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path m_dir;
};

TEST_P(SearchTest, GivesExactOutcome) {
    const SearchCase& c = GetParam();
    const fs::path definition = m_dir / "def.wib";
    const fs::path target = m_dir / "target.bin";
    Write(definition, c.definition);
    Write(target, c.target);
    fs::path work = m_dir / "wib.tmp";
    if (c.workFile == WorkFile::Stale)
        Write(work, "stale bytes of an earlier run\r\n");
    if (c.workFile == WorkFile::InMissingFolder)
        work = m_dir / "missing" / "wib.tmp";

    SearchRequest request;
    request.definitionPath = definition.string();
    request.targetPath = target.string();
    request.workFilePath = c.workFile == WorkFile::Anonymous ? std::string() : work.string();
    const SearchOutcome outcome = RunFileSearch(request);

    switch (c.expect) {
    case Expect::Ok:
        EXPECT_EQ(StatusOf(outcome), SearchStatus::Ok);
        ExpectBytes(ResultTextOf(outcome), c.text);
        EXPECT_EQ(OutcomeMessage(outcome, Language::Japanese), "");
        break;
    case Expect::RunFailed:
        EXPECT_EQ(StatusOf(outcome), SearchStatus::RunFailed);
        EXPECT_EQ(OutcomeMessage(outcome, Language::Japanese), c.text);
        EXPECT_EQ(ResultTextOf(outcome), "");
        break;
    case Expect::BadDefinition:
        EXPECT_EQ(StatusOf(outcome), SearchStatus::BadDefinition);
        EXPECT_EQ(OutcomeMessage(outcome, Language::Japanese), c.text);
        break;
    }
    // Nothing but the two input files is left, and no work file anywhere.
    EXPECT_FALSE(fs::exists(work));
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
    std::vector<std::string> left;
    for (const auto& item : fs::directory_iterator(m_dir))
        left.push_back(item.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"def.wib", "target.bin"}));
}

// Replaces googletest's default numbering, so that a case can be found and run by name, for
// example Run/SearchTest.GivesExactOutcome/EmptyDefinition.
std::string CaseName(const testing::TestParamInfo<SearchCase>& info) {
    return info.param.name;
}

// A run as a whole: empty definitions, the work file, how the text is split into lines.
std::vector<SearchCase> RunCases() {
    // The value is wider than 32 bits on purpose. Its low word is FFFFFFFE, which "d" prints as
    // -2, and its high word is 1, so an output shows which half was used. That is where the -2 in
    // so many expected results comes from.
    const std::string vz = Val("v", "0x1FFFFFFFE");
    SearchCase stale =
        Ok("StaleWorkFileIsReplacedAndRemoved", vz + Format({"(v:d)"}), T16, Out({"-2"}));
    stale.workFile = WorkFile::Stale;
    // An empty definition has nothing to print, yet the old file must be gone afterwards. Together
    // with the next case, which fails for the same definition, it shows that the work file is
    // created even without a template.
    SearchCase staleEmpty = Ok("EmptyTemplateStillCreatesAndRemovesWorkFile", "", T16, "");
    staleEmpty.workFile = WorkFile::Stale;
    SearchCase missing = Fails("WorkFileNotCreatedShowsMessageAlone", "", T16, WORK_FILE);
    missing.workFile = WorkFile::InMissingFolder;
    SearchCase missingFull =
        Fails("WorkFileNotCreatedAfterValues", vz + Format({"(v:d)"}), T16, WORK_FILE);
    missingFull.workFile = WorkFile::InMissingFolder;
    // A graph failure comes before the work file is ever needed.
    SearchCase missingLoop =
        Fails("LoopReportedBeforeWorkFile", Val("A", "B") + Val("B", "A"), T16, LOOP + "B");
    missingLoop.workFile = WorkFile::InMissingFolder;

    // There must be no CR anywhere in this text: a single one would make the reader split at CR LF
    // and take the whole LF-separated part as one line.
    const std::string lfOnly = "[A]\nTYPE=VALUE\nVALUE=1\n[FORMAT]\n(A:d)\n.\n";
    return {
        Ok("EmptyDefinition", "", T16, ""),
        Ok("DefinitionEndsAtNul", vz + Format({"(v:d)"}) + "\0[FORMAT]\r\nmore\r\n"s, T16,
           Out({"-2"})),
        Ok("EmptyDefinitionEmptyTarget", "", "", ""),
        Ok("CommentsAndBlankLinesOnly", "; nothing here\r\n\r\n   ; still nothing\r\n", T16, ""),
        Ok("EntriesWithoutTemplate", Val("A", "1") + Pat("P", "4D 5A"), T16, ""),
        Ok("LastLineWithoutLineEnd", vz + "[FORMAT]\r\n(v:d)", T16, Out({"-2"})),
        Ok("LfInsideFormatLineStaysInLine", vz + Format({"a\nb(v:d)"}), T16, Out({"a\nb-2"})),
        Fails("LfInsideFormatLineIsNoLineEnd", vz + Format({"a\nb(zz:d)"}), T16, Long(1, "zz")),
        stale,
        staleEmpty,
        missing,
        missingFull,
        missingLoop,
        // A text without any CR (as Linux editors write it) is split at LF instead.
        Ok("LfOnlyDefinitionSplitsAtLf", lfOnly, T16, Out({"1"})),
        Ok("LfOnlyCommentEndsAtLf", "; one line\n[FORMAT]\nx\n", T16, Out({"x"})),
        Refused("LfOnlyBadLineNamedByNumber", "[A]\n\nTYPE=pattern\n", BadLine(3, "TYPE=pattern")),
        Refused("BadLineNamedByNumber", "; c\r\n\r\n[A]\r\nTYPE=pattern\r\n",
                BadLine(4, "TYPE=pattern")),
    };
}

// The reference graph: built before the target is read, loops and unknown names refused.
std::vector<SearchCase> GraphCases() {
    // Which entry of a loop is named depends on the order of the entries, and callers see that
    // name. A to B to C and back names C, the last listed; X to U to V and back, listed as X, V,
    // U, names X, the first listed. A loop is named as declared, a missing name as written in the
    // expression. Names are looked up from left to right, so "Missing+A" in A reports Missing
    // before the self-reference. Both failures come before any pattern is parsed or searched.
    return {
        Fails("LoopOfTwoNamesSecond", Val("A", "B") + Val("B", "A"), T16, LOOP + "B"),
        Fails("LoopXVUNamesX", Val("X", "U") + Val("V", "X") + Val("U", "V"), T16, LOOP + "X"),
        Fails("LoopABCNamesC", Val("A", "B") + Val("B", "C") + Val("C", "A"), T16, LOOP + "C"),
        Fails("LoopOfFourNamesS", Val("P", "Q") + Val("Q", "R") + Val("R", "S") + Val("S", "P"),
              T16, LOOP + "S"),
        Fails("LoopThroughDiamondNamesD",
              Val("A", "B+C") + Val("B", "D") + Val("C", "D") + Val("D", "A"), T16, LOOP + "D"),
        Fails("LoopBehindChainNamesD",
              Val("A", "B") + Val("B", "C") + Val("C", "D") + Val("D", "B"), T16, LOOP + "D"),
        Fails("LoopOfFiveNamesE2",
              Val("E1", "E3") + Val("E2", "E1") + Val("E3", "E5") + Val("E4", "E2") +
                  Val("E5", "E4"),
              T16, LOOP + "E2"),
        Fails("SelfReference", Val("A", "A+1"), T16, LOOP + "A"),
        Fails("SelfReferenceOfOffset", Off("Here", "here"), T16, LOOP + "Here"),
        Fails("LoopNamesDeclaredName", Val("Alpha", "beta") + Val("Beta", "ALPHA"), T16,
              LOOP + "Beta"),
        Fails("MissingBeforeSelfReference", Val("A", "Missing+A"), T16, NAME_NOT_FOUND + "Missing"),
        Fails("MissingNameAsWritten", Val("Base", "1") + Val("V", "base+MiSSing"), T16,
              NAME_NOT_FOUND + "MiSSing"),
        Fails("MissingNameOfNoTypeEntry", Entry("N", {"VALUE=gone"}), T16, NAME_NOT_FOUND + "gone"),
        Fails("LoopBeforeMissingPattern", Pat("P", "FF FF FF") + Val("A", "B") + Val("B", "A"), "",
              LOOP + "B"),
        Fails("MissingNameBeforeBadPattern", Pat("P", "4G") + Val("V", "nope"), T16,
              NAME_NOT_FOUND + "nope"),
        Fails("PatternNameMustExist", Val("V", "P+1"), T16, NAME_NOT_FOUND + "P"),
        // DE and BC would be unknown names if the pattern text were scanned.
        Ok("PatternTextIsNotScanned", Pat("P", "DE BC") + Val("V", "P+1") + Format({"(V:d)"}), T16,
           Out({"14"})),
        Ok("NamesIgnoreCase",
           Val("Base", "0x10") + Val("X1", "Base+4") + Val("X2", "Base + 4") + Val("X3", "BASE+4") +
               Format({"(x1:d) (X2:d) (x3:d) (bAsE:X)"}),
           T16, Out({"20 20 20 10"})),
        // The second "a" is never used: B needs the first, so no loop either.
        Ok("FirstOfDuplicateNames",
           Val("A", "1") + Val("B", "a+1") + Val("a", "B+1") + Format({"(A:d) (B:d) (a:d)"}), T16,
           Out({"1 2 1"})),
        Ok("NumbersAreNotNames",
           Val("Base", "2") + Val("Size", "5") + Val("V", "0x1F+Base") + Val("W", "10+Size") +
               Format({"(V:d) (W:d)"}),
           T16, Out({"33 15"})),
        // The graph sees b and c; the rebuild sees ab (no entry, dropped) and c.
        Ok("NumberHidesNextCharacter",
           Val("b", "5") + Val("c", "1") + Val("V", "12ab+c") + Format({"(V:d)"}), T16,
           Out({"13"})),
        Fails("NumberHidesNextCharacterNameMissing", Val("c", "1") + Val("V", "12ab+c"), T16,
              NAME_NOT_FOUND + "b"),
        Ok("OneAWithoutEntryA", Val("V", "1a") + Format({"(V:d)"}), T16, Out({"1"})),
        // Rebuilt as 1 followed by the 18 characters of a's value: no expression.
        Fails("OneAWithEntryA", Val("V", "1a") + Val("a", "7"), T16, NOT_COMPUTABLE + "V"),
        Ok("DoubleByteName", Val(HYO, "3") + Val("V", HYO + "*2") + Format({"(V:d)"}), T16,
           Out({"6"})),
        // A tab hidden behind a number is dropped by the rebuild; elsewhere it starts a name.
        Ok("TabAfterNumberIsDropped", Val("V", "1\t+2") + Format({"(V:d)"}), T16, Out({"3"})),
        Fails("TabStartsName", Val("V", "2+\t1"), T16, NAME_NOT_FOUND + "\t1"),
        Ok("Name255InText",
           Val(std::string(255, 'q'), "7") + Val("V", std::string(255, 'Q') + "+1") +
               Format({"(V:d)"}),
           T16, Out({"8"})),
        // A name of 256 bytes ends the scan of its text: Missing is never looked up.
        Fails("Name256InTextEndsScan", Val("V", std::string(256, 'q') + "+Missing"), T16,
              NOT_COMPUTABLE + "V"),
        Fails("TrailByteBarSplitsName", Val(PO, "1") + Val("V", PO), T16, NAME_NOT_FOUND + "\x83"),
    };
}

// The pattern search over the 300-byte target.
std::vector<SearchCase> PatternCases() {
    const std::string t = PatternTarget();
    // Exactly as long as the longest pattern that can fit, so one more pattern byte, even a
    // wildcard, must fail.
    const std::string t4 = "\x01\x02\x03\x04";
    // The largest 64-bit start. Adding a pattern length to it would wrap around, so it also tests
    // how the engine compares a start with the end of the target.
    const std::string max = "0xFFFFFFFFFFFFFFFF";
    // Adds a template that prints the entry P as an unsigned 64-bit number, so def must declare an
    // entry of that name and value is the expected offset in decimal.
    auto found = [&](std::string name, std::string def, std::string target, std::string value) {
        return Ok(std::move(name), def + Format({"(P:I64u)"}), std::move(target),
                  Out({std::move(value)}));
    };
    // No template is added, because the run must end at the search. The entry has to be called P
    // here too, as the message ends in that name.
    auto notFound = [&](std::string name, std::string def, std::string target) {
        return Fails(std::move(name), def, std::move(target), PATTERN_NOT_FOUND + "P");
    };
    // For pattern texts that cannot be parsed. The target plays no part in the expected message.
    auto bad = [&](std::string name, std::string text) {
        return Fails(std::move(name), Pat("P", text), t, BAD_PATTERN + "P");
    };
    return {
        found("AtOffsetZero", Pat("P", "4D 5A"), t, "0"),
        Ok("EveryWritingGivesSameBytes",
           Pat("P1", "4D 5A ?? 00") + Pat("P2", "4d5a??00") + Pat("P3", "4D5A ??00") +
               Pat("P4", "4d 5a") + Format({"(P1:d) (P2:d) (P3:d) (P4:d)"}),
           t, Out({"0 0 0 0"})),
        found("ForwardFromZero", Pat("P", "CA FE"), t, "100"),
        found("ForwardFromMatch", Pat("P", "CA FE", "100"), t, "100"),
        found("ForwardFrom101", Pat("P", "CA FE", "101"), t, "200"),
        found("ForwardFrom150", Pat("P", "CA FE", "150"), t, "200"),
        found("BackwardFrom150", Pat("P", "CA FE", "150", false), t, "100"),
        found("BackwardFrom200", Pat("P", "CA FE", "200", false), t, "200"),
        found("BackwardFrom199", Pat("P", "CA FE", "0xC7", false), t, "100"),
        found("Wildcard", Pat("P", "CA ?? 00", "101"), t, "200"),
        found("ForwardBeyondEndExaminesLastOnly", Pat("P", "BE EF", max), t, "298"),
        notFound("ForwardBeyondEndMissesEarlier", Pat("P", "CA FE", "1000"), t),
        found("BackwardBeyondEndFindsLastOccurrence", Pat("P", "CA FE", max, false), t, "200"),
        found("BackwardFromMinusOne", Pat("P", "CA FE", "-1", false), t, "200"),
        notFound("BackwardWithoutStartExaminesZeroOnly", Pat("P", "CA FE", "", false), t),
        found("BackwardWithoutStartAtZero", Pat("P", "4D 5A", "", false), t, "0"),
        found("LastOffsetForward", Pat("P", "BE EF"), t, "298"),
        found("LastOffsetBackwardClamped", Pat("P", "BE EF", "299", false), t, "298"),
        found("ExactLengthForward", Pat("P", "01 02 03 04"), t4, "0"),
        found("ExactLengthBackward", Pat("P", "01 02 03 04", "9", false), t4, "0"),
        notFound("ExactLengthDiffers", Pat("P", "01 02 03 05"), t4),
        notFound("LongerThanTargetForward", Pat("P", "01 02 03 04 05"), t4),
        notFound("LongerThanTargetBackward", Pat("P", "01 02 03 04 05", "9", false), t4),
        notFound("WildcardsLongerThanTarget", Pat("P", "?? ?? ?? ?? ??"), t4),
        found("EmptyPatternGivesStart", Entry("P", {"TYPE=PATTERN", "START=7"}), t, "7"),
        found("EmptyPatternClampedToSize", Entry("P", {"TYPE=PATTERN", "START=1000"}), t, "300"),
        found("EmptyPatternBackwardClampedToSize",
              Entry("P", {"TYPE=PATTERN", "START=1000", "FORWARD=NO"}), t, "300"),
        found("BlankPatternIsEmpty", Pat("P", "   ", "5", false), t, "5"),
        found("EmptyPatternEmptyTarget", Pat("P", "", max), "", "0"),
        found("QuestionMarksAloneClamped", Pat("P", "??", "1000"), t, "299"),
        found("QuestionMarksAloneBackward", Pat("P", "??", "5", false), t, "5"),
        found("QuestionMarksAloneForward", Pat("P", "??", "5"), t, "5"),
        notFound("QuestionMarksInEmptyTarget", Pat("P", "??"), ""),
        notFound("ByteInEmptyTarget", Pat("P", "00"), ""),
        bad("LoneDigit", "4"),
        bad("DigitSpaceDigit", "4 D"),
        bad("QuestionMarkBesideDigit", "?A"),
        bad("DigitBesideQuestionMark", "A?"),
        bad("LetterBeyondF", "4G"),
        bad("TabBetweenPairs", "4D\t5A"),
        bad("LoneDigitAtEnd", "4D 5"),
        bad("SingleQuestionMark", "?"),
        bad("DoubleByteCharacter", HYO),
        Fails("FirstNotFoundStopsSearch", Pat("P1", "FF FF FF") + Pat("P2", "4G"), t,
              PATTERN_NOT_FOUND + "P1"),
        Fails("FirstBadStopsSearch", Pat("P1", "4G") + Pat("P2", "FF FF FF"), t,
              BAD_PATTERN + "P1"),
        Fails("LaterPatternNamed", Pat("P1", "4D") + Pat("P2", "77 77") + Pat("P3", "4G"), t,
              PATTERN_NOT_FOUND + "P2"),
        Fails("PatternsBeforeValues", Val("V", "1/0") + Pat("P", "4G"), t, BAD_PATTERN + "P"),
        Fails("DetailIsDeclaredName", Pat(HYO, "4G"), t, BAD_PATTERN + HYO),
    };
}

// Value computation over the 16-byte target.
std::vector<SearchCase> ValueCases() {
    // Grows to 151 ones joined by 150 plus signs, which is 301 bytes of text with the sum 151, so
    // a result cut off at a shorter length would show a smaller number.
    std::string ones = "1";
    for (int i = 1; i < 151; ++i)
        ones += "+1";
    // Twenty uses of one name in changing case. The text has only 39 bytes, but each name is
    // replaced by an 18-character value, so the rebuilt expression has 20 * 18 + 19 = 379
    // characters and passes 255 only after the replacement.
    std::string names = "A";
    for (int i = 1; i < 20; ++i)
        names += i % 2 ? "+a" : "+A";
    // The whole range of a reference must lie in the file: offset 12 with length 4 ends at 16 and
    // is accepted, 14 with 4 and 9 with 8 are not. Offsets are unsigned, so "0-1" becomes a huge
    // offset and is out of the file. A failure inside a needed entry carries that entry's name,
    // not the name of its user. An entry without a type is still computed: a good expression fails
    // without text, a bad one as not computable.
    return {
        Ok("NeedsComputedFirst", Val("A", "B+1") + Val("B", "2") + Format({"(A:d) (B:d)"}), T16,
           Out({"3 2"})),
        Ok("SharedNeed",
           Val("C", "D*2") + Val("E", "D+D") + Val("D", "5") + Format({"(C:d) (E:d) (D:d)"}), T16,
           Out({"10 10 5"})),
        // A needs C (index 1) and B (index 2): C comes first whatever the text's order.
        Fails("NeedsInIndexOrder", Val("A", "B+C") + Val("C", "1/0") + Val("B", "1%0"), T16,
              NOT_COMPUTABLE + "C"),
        Ok("OffsetLastByte", Off("O", "15") + Format({"(O:d)"}), T16, Out({"15"})),
        Fails("OffsetEqualToSize", Off("O", "16"), T16, OUT_OF_FILE + "O"),
        Fails("OffsetWrapsAround", Off("O", "0-1"), T16, OUT_OF_FILE + "O"),
        Fails("OffsetInEmptyTarget", Off("O", "0"), "", OUT_OF_FILE + "O"),
        Ok("OffsetFromPattern", Pat("P", "78 56") + Off("O", "P+2") + Format({"(O:d)"}), T16,
           Out({"10"})),
        Ok("ReferenceLengths",
           Entry("R0", {"TYPE=REFERENCE", "VALUE=8"}) + Ref("R1", "8", "1") + Ref("R4", "8", "4") +
               Ref("R8", "8", "8") + Format({"(R0:X) (R1:X) (R4:X) (R8:I64X)"}),
           T16, Out({"78 78 12345678 9ABCDEF012345678"})),
        Ok("ReferenceToLastBytes",
           Ref("R1", "15", "1") + Ref("R4", "12", "4") + Format({"(R1:X) (R4:X)"}), T16,
           Out({"9A 9ABCDEF0"})),
        Fails("ReferenceAtSize", Ref("R", "16", "1"), T16, OUT_OF_FILE + "R"),
        Fails("ReferenceLengthPastEnd", Ref("R", "14", "4"), T16, OUT_OF_FILE + "R"),
        Fails("ReferenceEightPastEnd", Ref("R", "9", "8"), T16, OUT_OF_FILE + "R"),
        Ok("UsesSeeEachTypesValue",
           Pat("P", "78 56 34 12") + Ref("R", "P", "4") + Val("V", "R+1") + Off("O", "P") +
               Format({"(R:X) (V:X) (O:d)"}),
           T16, Out({"12345678 12345679 8"})),
        Ok("ReferenceIgnoresBigEndian",
           "[SETTING]\r\nENDIAN=BIG\r\n" + Ref("R", "8", "4") + Format({"(R:X)"}), T16,
           Out({"12345678"})),
        Ok("ValueBeyondSize", Val("V", "0x123456789ABCDEF0") + Format({"(V:I64X)"}), T16,
           Out({"123456789ABCDEF0"})),
        Ok("ValueOfAllOnesRebuilds", Val("M", "0-1") + Val("V", "M+2") + Format({"(M:I64X) (V:d)"}),
           T16, Out({"FFFFFFFFFFFFFFFF 1"})),
        Ok("SpacesJoinNames",
           Val("Base", "1") + Val("Size", "2") + Val("BaseSize", "40") + Val("V", "Base Size") +
               Format({"(V:d)"}),
           T16, Out({"40"})),
        // BaseSize is no need of V in the graph: V sees the value it holds so far.
        Ok("SpacesJoinNamesValueSoFar",
           Val("Base", "1") + Val("Size", "2") + Val("V", "Base Size") + Val("BaseSize", "40") +
               Format({"(V:d) (BaseSize:d)"}),
           T16, Out({"0 40"})),
        Fails("SpacesJoinNamesToNothing",
              Val("Base", "1") + Val("Size", "2") + Val("V", "Base Size"), T16,
              NOT_COMPUTABLE + "V"),
        Fails("NoTypeFailsWithoutText", Entry("N", {"VALUE=1"}), T16, ""),
        Fails("NoTypeBadExpressionNamed", Entry("N", {"VALUE=1+"}), T16, NOT_COMPUTABLE + "N"),
        Fails("NoTypeNoValue", Entry("N", {}), T16, NOT_COMPUTABLE + "N"),
        Fails("NeedOfNoTypeFailsWithoutText", Val("A", "N+1") + Entry("N", {"VALUE=1"}), T16, ""),
        Fails("EmptyValueText", Entry("V", {"TYPE=VALUE"}), T16, NOT_COMPUTABLE + "V"),
        Fails("BlankValueText", Val("V", "   "), T16, NOT_COMPUTABLE + "V"),
        Fails("EmptyOffsetText", Entry("O", {"TYPE=OFFSET"}), T16, NOT_COMPUTABLE + "O"),
        Fails("EmptyReferenceText", Entry("R", {"TYPE=REFERENCE", "LENGTH=4"}), T16,
              NOT_COMPUTABLE + "R"),
        Fails("DivisionByZero", Val("V", "1/0"), T16, NOT_COMPUTABLE + "V"),
        Fails("RemainderByZero", Val("V", "5%0"), T16, NOT_COMPUTABLE + "V"),
        Fails("UnclosedParenthesis", Val("V", "(1+2"), T16, NOT_COMPUTABLE + "V"),
        Ok("ExpressionWithBlanks", Val("V", "( 1 + 2 ) * 3") + Format({"(V:d)"}), T16, Out({"9"})),
        Ok("ValueTextOf301Bytes", Val("V", ones) + Format({"(V:d)"}), T16, Out({"151"})),
        Ok("RebuildOver255Characters", Val("A", "1") + Val("V", names) + Format({"(V:d)"}), T16,
           Out({"20"})),
        Fails("FailureNamesDeclaredName", Val("X", "bad+1") + Val("Bad", "1+"), T16,
              NOT_COMPUTABLE + "Bad"),
        Fails("OutOfFileInsideNeeds", Off("X", "Y") + Off("Y", "100"), T16, OUT_OF_FILE + "Y"),
        Fails("ValuesBeforeFormat", Val("V", "1/0") + Format({"(zz:d)"}), T16,
              NOT_COMPUTABLE + "V"),
        Fails("DoubleByteNameInDetail", Val(HYO, "1/0"), T16, NOT_COMPUTABLE + HYO),
    };
}

// The template: escapes, placeholders, the printf dialect, line numbers.
std::vector<SearchCase> FormatCases() {
    // Adds z with the value 0 to the usual v. Printed with "c" it gives a NUL character, which
    // must add nothing to the result and must end that placeholder's text.
    const std::string vz = Val("v", "0x1FFFFFFFE") + Val("z", "0");
    // Puts the entries v and z before the template and adds CR LF to each expected line, so a case
    // shows only the template lines and what becomes of them.
    auto ok = [&](std::string name, std::initializer_list<std::string> tpl,
                  std::initializer_list<std::string> result) {
        return Ok(std::move(name), vz + Format(tpl), T16, Out(result));
    };
    auto fails = [&](std::string name, std::initializer_list<std::string> tpl, std::string error) {
        return Fails(std::move(name), vz + Format(tpl), T16, std::move(error));
    };
    // The two sides of the name limit. A name of 256 bytes is still parsed and then reported as
    // unknown, with the name; one of 257 bytes makes the placeholder itself invalid, so the
    // message has no name.
    const std::string n256(256, 'n'), n257(257, 'n');
    // A specification is a printf format without its first "%", fed with two 32-bit words, low
    // before high. "d%d" thus prints -2 and 1 as "-21", and a third word or one after I64 is
    // refused. A star uses up a word: in "*d|" the width is -2, so the 1 is left-aligned in two
    // columns. The specification may have 256 bytes before trimming, 253 blanks plus "08X", and
    // its printed text 255 characters.
    std::vector<SearchCase> cases = {
        ok("Escapes", {"a\\(b\\)c", "a\\\\b", "a\\qb", "a\\;b", "end\\"},
           {"a(b)c", "a\\b", "aqb", "a;b", "end"}),
        ok("CommentCutKeepsBlank", {"(v:d) ; note"}, {"-2 "}),
        fails("CloseBeforeColon", {"f(x) = (v:d)"}, Short(1)),
        fails("NoCloseParen", {"a", "b(v:d", "c"}, Short(2)),
        fails("NoColon", {"(v)"}, Short(1)),
        fails("Md5WithoutColon", {"(#md5)"}, Short(1)),
        ok("PlaceholderSpansLineEnd", {"(v:", "08X)"}, {"FFFFFFFE"}),
        fails("SpannedLineEndNotCounted", {"(v:", "08X)", "(zz:d)"}, Long(2, "zz")),
        ok("SizeInDecimal", {"(#SIZE:I64u)"}, {"16"}),
        ok("SizeHighWordFollows", {"(#size:08X%08X) (#size:I64X)"}, {"0000001000000000 10"}),
        ok("Md5IgnoresSpec", {"(#Md5:whatever) (#md5:%s)"}, {T16_MD5 + " " + T16_MD5}),
        ok("PlaceholderNameIgnoresCase", {"(V:d)"}, {"-2"}),
        fails("OpenParenInName", {"((v:d)"}, Long(1, "(v")),
        ok("CloseParenAndColonNeedNoEscape", {"a:b) (v:d))"}, {"a:b) -2)"}),
        fails("NameKeepsBlanks", {"( v :d)"}, Long(1, " v ")),
        ok("SpecIsTrimmed", {"(v: 08X )"}, {"FFFFFFFE"}),
        // A lead byte and the CR after it are one character: only the LF is trimmed.
        ok("SpecEndingInLeadByteKeepsItsCr", {"(v:d\x82", ")"}, {"-2\x82\r"}),
        ok("EmptySpec", {"[(v:)][(v:   )]"}, {"[][]"}),
        ok("PercentSpec", {"(v:%)|(v:%d)"}, {"%|%d"}),
        fails("LineNumberOfThirdLine", {"one", "two", "x(zz:d)"}, Long(3, "zz")),
        fails("Name256Bytes", {"(" + n256 + ":d)"}, Long(1, n256)),
        fails("Name257Bytes", {"(" + n257 + ":d)"}, Short(1)),
        ok("Spec256Bytes", {"(v:" + std::string(253, ' ') + "08X)"}, {"FFFFFFFE"}),
        fails("Spec257Bytes", {"(v:" + std::string(254, ' ') + "08X)"}, Short(1)),
        ok("Text255Characters", {"(v:d" + std::string(253, 'x') + ")"},
           {"-2" + std::string(253, 'x')}),
        fails("Text256Characters", {"(v:d" + std::string(254, 'x') + ")"}, Short(1)),
        ok("Width255", {"(v:255d)"}, {std::string(253, ' ') + "-2"}),
        fails("Width300", {"x", "(v:300d)"}, Short(2)),
        fails("ThirdWordAfterTwo", {"(v:d%d%d)"}, Short(1)),
        fails("ThirdWordAfterI64", {"(v:I64d%d)"}, Short(1)),
        fails("ThirdWordThroughStars", {"(v:*.*d)"}, Short(1)),
        ok("TwoWordsInOrder", {"(v:d%d)"}, {"-21"}),
        ok("StarWidthTakesLowWord", {"(v:*d|)"}, {"1 |"}),
        ok("ZeroCharacterAddsNothing", {"[(z:c)]", "[(z:5c|)]", "[(z:cabc)]"},
           {"[]", "[    ]", "[]"}),
        ok("ValueTable",
           {"(v:08X)", "(v:I64X)", "(v:016I64X)", "(v:I64u)", "(v:d)", "(v:u)", "(v:08X%08X)",
            "(v:x bytes)", "[(v:)]", "[(v:  )]"},
           {"FFFFFFFE", "1FFFFFFFE", "00000001FFFFFFFE", "8589934590", "-2", "4294967294",
            "FFFFFFFE00000001", "fffffffe bytes", "[]", "[]"}),
        ok("SizePrefixesAndFlags",
           {"(v:hd)", "(v:hu)", "(v:lX)", "(v:I32X)", "(v:llX)", "(v:#x)", "(v:o)", "(v:-4d|)",
            "(v:+i)", "(v:q)", "(v:d%)", "(v:c)"},
           {"-2", "65534", "FFFFFFFE", "FFFFFFFE", "FFFFFFFE", "0xfffffffe", "37777777776", "-2  |",
            "-2", "q", "-2", "\xFE"}),
        // A double-byte character is copied whole, so its 0x5C is no backslash.
        ok("DoubleByteBeforePlaceholder", {HYO + "(v:d)"}, {HYO + "-2"}),
        ok("DoubleByteBeforeEscape", {HYO + "\\(v:d)"}, {HYO + "(v:d)"}),
        ok("DoubleByteBeforeSemicolon", {HYO + ";x"}, {HYO + ";x"}),
    };
    // The cases from here on need other entries, another target or another order of sections than
    // the two helpers above provide, so they build the whole definition themselves.
    cases.push_back(Ok("DoubleBytePlaceholderName", Val(HYO, "3") + Format({"(" + HYO + ":d)"}),
                       T16, Out({"3"})));
    // The digest is the well-known MD5 of no input at all. An empty target is still digested and
    // not treated as a target without one.
    cases.push_back(Ok("Md5OfEmptyTarget", Format({"(#md5:) (#size:d)"}), "",
                       Out({"d41d8cd98f00b204e9800998ecf8427e 0"})));
    // The built-in name is tested before the entries, so the result is the target's size, 16, and
    // not the 5 of the entry.
    cases.push_back(Ok("EntryNamedSizeUnreachable", Val("#size", "5") + Format({"(#size:d)"}), T16,
                       Out({"16"})));
    cases.push_back(
        Ok("PlaceholderOfPattern", Pat("P", "F0 DE") + Format({"(P:d)"}), T16, Out({"12"})));
    cases.push_back(Fails("SecondFormatSectionContinuesLines",
                          Format({"a"}) + vz + Format({"(zz:d)"}), T16, Long(2, "zz")));
    // Iterating over a std::string leaves out the literal's closing NUL, which would otherwise
    // become one more case. In printf these letters would mostly take the argument as a pointer or
    // a floating-point number, and the value's integer words are neither, so they must be refused
    // before any printing.
    for (char conversion : std::string("sSpneEfFgGaACZ")) {
        // The "s" suffix is needed: adding a char to a plain literal would move the pointer
        // instead of appending the letter. The body line "x" comes first so that the expected
        // number is 2 and not just the first line.
        cases.push_back(Fails("UnsupportedConversion_"s + conversion,
                              vz + Format({"x", "(v:"s + conversion + ")"}), T16, Short(2)));
    }
    return cases;
}

// Results larger than the 1 MiB staging buffer.
std::vector<SearchCase> LargeCases() {
    const std::string vz = Val("v", "0x1FFFFFFFE");
    std::string placeholders, expanded;
    for (int i = 0; i < 100; ++i) {
        placeholders += "(v:X)";
        expanded += "FFFFFFFE";
    }
    std::string def = vz + "[FORMAT]\r\n", result;
    for (int i = 0; i < 1400; ++i) {
        const std::string mark = std::to_string(i) + "\\(";
        def += mark + placeholders + "\r\n";
        result += std::to_string(i) + "(" + expanded + "\r\n";
    }
    // 1025 lines of 1021 bytes and CR LF fill the buffer to exactly 1,048,575 bytes.
    const std::string line(1021, 'a');
    std::string full = "[FORMAT]\r\n", fullResult;
    for (int i = 0; i < 1025; ++i) {
        full += line + "\r\n";
        fullResult += line + "\r\n";
    }
    std::vector<SearchCase> cases = {
        Ok("PlaceholdersBeyondOneMiB", def, T16, result),
        Ok("ExactlyOneBufferOfBytes", full, T16, fullResult),
        Ok("OneBufferAndOneLine", full + "b\r\n", T16, fullResult + "b\r\n"),
    };
    // The same through a work file that no folder lists, and a text that stays in memory.
    for (size_t k = 0, named = cases.size(); k < named; ++k) {
        SearchCase anonymous = cases[k];
        anonymous.name += "Anonymous";
        anonymous.workFile = WorkFile::Anonymous;
        cases.push_back(std::move(anonymous));
    }
    SearchCase small = Ok("ShortTextAnonymous", vz + Format({"(v:X)"}), T16, "FFFFFFFE\r\n");
    small.workFile = WorkFile::Anonymous;
    cases.push_back(std::move(small));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Run, SearchTest, testing::ValuesIn(RunCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Graph, SearchTest, testing::ValuesIn(GraphCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Pattern, SearchTest, testing::ValuesIn(PatternCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Value, SearchTest, testing::ValuesIn(ValueCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Format, SearchTest, testing::ValuesIn(FormatCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Large, SearchTest, testing::ValuesIn(LargeCases()), CaseName);

// A run that keeps going past failed entries: every entry that neither failed nor needs
// one that did has the value a run without the failure gives it; the run reports the
// failure that a run stopping there reports.
struct KeepGoingCase {
    std::string name;
    std::string definition;
    // One item for each entry, duplicates included, in the order of the definition.
    std::vector<std::string> values; // per entry, in hexadecimal; "-" left unresolved
    std::string error;               // the Japanese message; empty for none
    // Names of entries to withhold, matched without regard to case: "p" withholds P. When the list
    // is empty, the run is also compared with one that stops at the first failure.
    std::vector<std::string> withheld = {};
};

void PrintTo(const KeepGoingCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<KeepGoingCase> KeepGoingCases() {
    // Its expression could be computed, so it is the missing TYPE alone that makes this entry
    // fail.
    const std::string noType = Entry("T", {"VALUE=1"});
    // In the first case P1 is found at 0 and P3 at 8, so A is 9 and R reads four bytes at P1+8 as
    // 12345678. P2 is not in the target, and of the other entries only B, which needs it, is left
    // unresolved. In ComputedFailures A and O both fail by themselves, and the run reports A, the
    // earlier one.
    return {
        {"FailureInTheMiddle",
         Pat("P1", "4D 5A") + Pat("P2", "AA BB") + Pat("P3", "78 56") + Val("A", "P3+1") +
             Ref("R", "P1+8", "4") + Val("B", "P2+1"),
         {"0", "-", "8", "9", "12345678", "-"},
         PATTERN_NOT_FOUND + "P2"},
        // Needs listed after their users, through every kind of entry.
        {"DependencyChain",
         Val("X", "Y+1") + Val("Y", "C") + Pat("P", "AA BB") + Val("A", "P+1") + Val("B", "A*2") +
             Off("C", "B") + Val("D", "5") + Val("E", "D+1"),
         {"-", "-", "-", "-", "-", "-", "5", "6"},
         PATTERN_NOT_FOUND + "P"},
        // The first entry of a name is the one every expression reads.
        {"FirstEntryOfANameWins",
         Pat("N", "78 56") + Pat("n", "AA BB") + Val("A", "n+1") + Pat("M", "AA CC") +
             Pat("M", "4D 5A") + Val("B", "M+1"),
         {"8", "-", "9", "-", "0", "-"},
         PATTERN_NOT_FOUND + "n"},
        {"ComputedFailures",
         Val("A", "1/0") + Val("B", "A+1") + Off("O", "16") + Val("C", "2") + Ref("R", "C+6", "2") +
             Val("U", "O-1"),
         {"-", "-", "-", "2", "5678", "-"},
         NOT_COMPUTABLE + "A"},
        // The needs of A are computed in index order, C before B, as in a run that stops.
        {"NeedsInIndexOrder",
         Val("A", "B+C") + Val("C", "1/0") + Val("B", "1%0"),
         {"-", "-", "-"},
         NOT_COMPUTABLE + "C"},
        // Patterns after a bad one are still searched; the first failure is reported.
        {"BadPatternAfterMissingOne",
         Pat("P0", "FF EE") + Pat("P1", "4G") + Pat("P2", "78 56") + Val("A", "P2+0x10"),
         {"-", "-", "8", "18"},
         PATTERN_NOT_FOUND + "P0"},
        {"MissingPatternAfterBadOne",
         Pat("P1", "4G") + Pat("P2", "AA BB") + Pat("P3", "4D 5A"),
         {"-", "-", "0"},
         BAD_PATTERN + "P1"},
        // An entry without a type fails without a message, and so does the run.
        {"EntryWithoutType", noType + Val("U", "T+1") + Val("V", "3"), {"-", "-", "3"}, ""},
        {"NothingFails",
         Pat("P", "78 56") + Ref("R", "P", "4") + Format({"(R:X)"}),
         {"8", "12345678"},
         ""},
        // Withheld entries are searched but give no value, and no output is made.
        {"WithheldFound",
         Pat("P", "78 56") + Val("A", "P+1") + Val("B", "3") + Format({"(B:d)"}),
         {"-", "-", "3"},
         "",
         {"p"}},
        {"WithheldNotFound",
         Pat("P", "AA BB") + Pat("Q", "4D 5A") + Val("A", "Q+1"),
         {"-", "0", "1"},
         PATTERN_NOT_FOUND + "P",
         {"P"}},
    };
}

class KeepGoingTest : public testing::TestWithParam<KeepGoingCase> {
protected:
    void SetUp() override {
        m_dir = CreateUniqueFolder("wib2-keep-going-");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    SearchOutcome Search(const std::string& definition, bool keepGoing,
                         const std::vector<std::string>& withheld) {
        std::ofstream(m_dir / "def.wib", std::ios::binary) << definition;
        std::ofstream(m_dir / "target.bin", std::ios::binary) << T16;
        SearchRequest request;
        request.definitionPath = (m_dir / "def.wib").string();
        request.targetPath = (m_dir / "target.bin").string();
        request.workFilePath = (m_dir / "wib.tmp").string();
        request.keepDetails = true;
        request.keepGoing = keepGoing;
        request.withheld = withheld;
        return RunFileSearch(request);
    }

    fs::path m_dir;
};

TEST_P(KeepGoingTest, KeepsEveryValueThatNeedsNoFailedEntry) {
    const KeepGoingCase& c = GetParam();
    const SearchOutcome kept = Search(c.definition, true, c.withheld);
    std::vector<std::string> values;
    for (const CValueEntry& entry : DetailsOf(kept).entries) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(entry.GetValue()));
        values.push_back(entry.IsResolved() ? hex : "-");
    }
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(OutcomeMessage(kept, Language::Japanese), c.error);
    const bool fails = !c.error.empty() || c.name == "EntryWithoutType";
    EXPECT_EQ(StatusOf(kept), fails ? SearchStatus::RunFailed : SearchStatus::Ok);
    EXPECT_FALSE(fs::exists(m_dir / "wib.tmp"));

    // Without withheld entries, the run ends as one that stops at the first failure does.
    if (c.withheld.empty()) {
        const SearchOutcome stopped = Search(c.definition, false, {});
        EXPECT_EQ(StatusOf(kept), StatusOf(stopped));
        EXPECT_EQ(OutcomeMessage(kept, Language::Japanese),
                  OutcomeMessage(stopped, Language::Japanese));
        EXPECT_EQ(ResultTextOf(kept), ResultTextOf(stopped));
        EXPECT_EQ(DetailsOf(kept).targetMd5, DetailsOf(stopped).targetMd5);
    } else {
        EXPECT_EQ(ResultTextOf(kept), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, KeepGoingTest, testing::ValuesIn(KeepGoingCases()),
                         [](const testing::TestParamInfo<KeepGoingCase>& info) {
                             return info.param.name;
                         });

// One engine, several runs: each run reports its own target and nothing of the one before.
class EngineRunTest : public SearchTest {
protected:
    // Keeps the bytes next to the path, so a test can work out the expected size and digest from
    // memory and not from the file the engine reads.
    struct Target {
        std::string bytes;
        fs::path path;
    };

    Target MakeTarget(const std::string& name, std::string bytes) {
        // The parameter is moved from here, so the next line must write target.bytes and not
        // bytes.
        Target target{std::move(bytes), m_dir / name};
        Write(target.path, target.bytes);
        return target;
    }

    // A fresh, unresolved copy of the entries for every run, as the search command makes.
    static std::vector<CValueEntry> Entries() {
        // P has a four-byte pattern with a wildcard in third place, and R reads at P+4, the byte
        // right behind it. R has no LENGTH and therefore reads a single byte, the one that
        // WithPattern places there to tell the targets apart.
        std::vector<CValueEntry> entries(2);
        entries[0].SetProperty(EntryProperty::NAME, "P");
        entries[0].SetProperty(EntryProperty::TYPE, "PATTERN");
        entries[0].SetProperty(EntryProperty::VALUE, "CA FE ?? BE");
        entries[1].SetProperty(EntryProperty::NAME, "R");
        entries[1].SetProperty(EntryProperty::TYPE, "REFERENCE");
        entries[1].SetProperty(EntryProperty::VALUE, "P+4");
        return entries;
    }

    // Takes the entries by value, so a run cannot change the caller's. The default argument is
    // evaluated anew for each call, which gives unresolved entries every time.
    CSearchEngine::CRunResult Run(const CSearchEngine& engine, const Target& target,
                                  std::vector<CValueEntry> entries = Entries()) {
        CFile file;
        // The ASSERT macros return without a value and cannot be used in a function with a result,
        // so a failed open is recorded and the run goes on.
        EXPECT_TRUE(file.Open(target.path.string(), CFile::modeRead | CFile::shareDenyNone));
        return engine.Run(entries, file);
    }

    static std::string Md5Of(const std::string& bytes) {
        MD5 digest(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        // The std::string is built while the object returned by hex_digest still exists. Returning
        // the bare pointer would leave it dangling.
        return digest.hex_digest().get();
    }

    CSearchEngine Engine() {
        CSearchEngine engine;
        // This one-line template has no line end, so the result has none either: the expected
        // texts stop right after the digest.
        engine.SetFormat("(P:d) (R:X) (#size:d) (#md5:)");
        engine.SetWorkFilePath((m_dir / "wib.tmp").string());
        engine.SetDigestWanted(true);
        return engine;
    }

    // The pattern at offset at, followed by the byte value.
    static std::string WithPattern(size_t size, size_t at, char value) {
        // The filler byte does not occur in the pattern, so the only match is the one placed here.
        // The offset plus 5 must not exceed size, or the string would grow. The "s" suffix keeps
        // the NUL that stands at the wildcard's place.
        std::string bytes(size, '\x11');
        bytes.replace(at, 5, "\xCA\xFE\x00\xBE"s + value);
        return bytes;
    }
};

TEST_F(EngineRunTest, EachRunReportsItsOwnTarget) {
    const CSearchEngine engine = Engine();
    // The large one is digested beside the pattern search, the small ones after it.
    const Target targets[] = {
        MakeTarget("large.bin", WithPattern(5u << 20, 3u << 20, '\x42')),
        MakeTarget("small.bin", WithPattern(64, 7, '\x17')),
        MakeTarget("other.bin", WithPattern(300, 250, '\x99')),
    };
    // Offset, value byte, size and a blank for each target, in the order of the template; the
    // digest is added in the loop. For the large one this is "3145728 42 5242880 ".
    const std::string expected[] = {
        std::to_string(3u << 20) + " 42 " + std::to_string(5u << 20) + " ",
        "7 17 64 ",
        "250 99 300 ",
    };
    // The second pass brings the large target right after a small one, so leftovers would show in
    // both directions, from large to small and from small to large.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t t = 0; t < std::size(targets); ++t) {
            SCOPED_TRACE(targets[t].path.filename().string() + " pass " + std::to_string(pass));
            const CSearchEngine::CRunResult result = Run(engine, targets[t]);
            // The result may be dereferenced only on success, so a failed run has to end the test
            // here, with the engine's message as the reason.
            ASSERT_TRUE(result) << result.Error().Text(Language::Japanese);
            const std::string md5 = Md5Of(targets[t].bytes);
            EXPECT_EQ(result->resultText, expected[t] + md5);
            EXPECT_EQ(result->targetMd5, md5);
            EXPECT_EQ(result->targetSize, targets[t].bytes.size());
        }
    }
}

TEST_F(EngineRunTest, AFailedRunLeavesNothingForTheNext) {
    const CSearchEngine engine = Engine();
    const Target good = MakeTarget("good.bin", WithPattern(64, 7, '\x17'));
    // Nothing but filler, so the search goes through all of it in vain. It has the size of the
    // large target in the test above, so the run fails in the case where the digest works beside
    // the search.
    const Target missing = MakeTarget("missing.bin", std::string(5u << 20, '\x11'));
    // The pattern takes bytes 59 to 62 and the value byte would be at 63, but the file is cut to
    // 63 bytes. P is found, and R then points exactly at the end of the file.
    const Target tooShort = MakeTarget("short.bin", WithPattern(64, 59, '\x17').substr(0, 63));

    const CSearchEngine::CRunResult notFound = Run(engine, missing);
    ASSERT_FALSE(notFound);
    EXPECT_EQ(notFound.Error().code, SearchError::PatternNotFound);
    EXPECT_EQ(notFound.Error().Text(Language::Japanese), PATTERN_NOT_FOUND + "P");
    // The size is reported with the error because the target had been opened by the time the
    // search failed.
    EXPECT_EQ(notFound.Error().targetSize, 5u << 20);

    const CSearchEngine::CRunResult found = Run(engine, good);
    ASSERT_TRUE(found) << found.Error().Text(Language::Japanese);
    EXPECT_EQ(found->resultText, "7 17 64 " + Md5Of(good.bytes));
    EXPECT_EQ(found->targetMd5, Md5Of(good.bytes));

    // The reference reads past the end of the short target.
    const CSearchEngine::CRunResult outside = Run(engine, tooShort);
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.Error().Text(Language::Japanese), OUT_OF_FILE + "R");
    EXPECT_EQ(outside.Error().targetSize, 63u);

    // The same target once more after a failure of another kind, this time in a computed entry and
    // not in a pattern. The result must equal the earlier one to the byte.
    const CSearchEngine::CRunResult again = Run(engine, good);
    ASSERT_TRUE(again) << again.Error().Text(Language::Japanese);
    EXPECT_EQ(again->resultText, found->resultText);

    // A loop is found before the target is read: no size is reported.
    std::vector<CValueEntry> loop = Entries();
    // R now needs itself. The pattern P would be found in this target, so the loop alone makes the
    // run fail.
    loop[1].SetProperty(EntryProperty::VALUE, "R+1");
    const CSearchEngine::CRunResult looped = Run(engine, good, loop);
    ASSERT_FALSE(looped);
    EXPECT_EQ(looped.Error().Text(Language::Japanese), LOOP + "R");
    EXPECT_EQ(looped.Error().targetSize, 0u);
}

// The digest, whether taken beside the search or from the search's own reads (on one
// processor, and for targets too small for a thread), of targets of every length around
// the pieces they are read in: read whole, and in windows, the pattern found in the
// first (the rest is read for the digest alone) or the last.
TEST_F(EngineRunTest, DigestOfEveryLengthAroundThePieces) {
    const CSearchEngine engine = Engine();
    constexpr size_t WHOLE = 8u << 20, WINDOW = 256u << 10, MIB = 1u << 20;
    const size_t windowEnd = (WHOLE / WINDOW + 1) * WINDOW;
    const size_t sizes[] = {5,
                            64,
                            4 * MIB - 1,
                            4 * MIB,
                            WHOLE - 1,
                            WHOLE,
                            WHOLE + 1,
                            windowEnd - 1,
                            windowEnd,
                            windowEnd + 1,
                            windowEnd + WINDOW + 1};
    for (const bool oneProcessor : {false, true}) {
        const CProcessorPin pin(oneProcessor);
        for (const size_t size : sizes) {
            for (const size_t at : {size_t{0}, size - 5}) {
                SCOPED_TRACE("size " + std::to_string(size) + " at " + std::to_string(at) +
                             (oneProcessor ? " on one processor" : ""));
                const Target target = MakeTarget("t.bin", WithPattern(size, at, '\x42'));
                const CSearchEngine::CRunResult result = Run(engine, target);
                ASSERT_TRUE(result) << result.Error().Text(Language::Japanese);
                const std::string md5 = Md5Of(target.bytes);
                EXPECT_EQ(result->resultText,
                          std::to_string(at) + " 42 " + std::to_string(size) + " " + md5);
                EXPECT_EQ(result->targetMd5, md5);
            }
        }
    }
}

// A target cut short while it is read ends the run with the read's failure, never with
// a digest or a value of the bytes that were left: the search and the digest read it
// on one thread (one processor) or on two.
TEST_F(EngineRunTest, TargetCutShortWhileReadFailsTheRun) {
    constexpr uint64_t SIZE = 24u << 20, CUT_AT = 6u << 20;
    const fs::path definition = m_dir / "d.wib";
    std::ofstream(definition, std::ios::binary)
        << "[P]\r\nTYPE=PATTERN\r\nVALUE=CA FE ?? BE\r\n[FORMAT]\r\n(P:d) (#md5:s)\r\n.\r\n";
    for (const bool oneProcessor : {false, true}) {
        const CProcessorPin pin(oneProcessor);
        const Target target = MakeTarget("cut.bin", WithPattern(SIZE, SIZE - 5, '\x42'));
        std::mutex lock; // the digest's thread reports too
        bool cut = false;
        CSearchControl control([&](uint64_t done, uint64_t) {
            const std::lock_guard<std::mutex> held(lock);
            if (done >= CUT_AT && !cut) {
                fs::resize_file(target.path, CUT_AT);
                cut = true;
            }
        });
        SearchRequest request;
        request.definitionPath = definition.string();
        request.targetPath = target.path.string();
        request.workFilePath = (m_dir / "wib.tmp").string();
        request.control = &control;
        try {
            const SearchOutcome outcome = RunFileSearch(request);
            ADD_FAILURE() << "no failure: " << ResultTextOf(outcome) << " "
                          << OutcomeMessage(outcome, Language::English);
        } catch (const CFileException& e) {
            EXPECT_TRUE(e.ChangedSizeWhileRead()) << e.what();
        }
        EXPECT_TRUE(cut) << oneProcessor;
        EXPECT_FALSE(fs::exists(m_dir / "wib.tmp"));
    }
}

// A checking run reports, in entry order, each pattern's first match and the one after it,
// the patterns that are bad or not found and the entries whose name repeats an earlier one,
// even when the reference graph fails; its values and result are those of a plain run.
TEST_F(EngineRunTest, ACheckingRunReportsEveryPattern) {
    const CSearchEngine engine = Engine();
    std::string bytes = WithPattern(64, 7, '\x17');
    bytes.replace(40, 4, "\xCA\xFE\x01\xBE");
    const Target twice = MakeTarget("twice.bin", bytes);
    auto entry = [](const char* name, const char* type, const char* value) {
        CValueEntry e;
        e.SetProperty(EntryProperty::NAME, name);
        e.SetProperty(EntryProperty::TYPE, type);
        e.SetProperty(EntryProperty::VALUE, value);
        return e;
    };
    auto describe = [](const std::vector<CPatternFinding>& findings) {
        std::string out;
        for (const CPatternFinding& f : findings) {
            static const char* const states[] = {"found", "not-found", "bad", "shadowed"};
            out += std::to_string(f.entry) + ":" + states[static_cast<int>(f.state)];
            if (f.state == PatternState::Found)
                out += "@" + std::to_string(f.offset) +
                       (f.next ? "," + std::to_string(*f.next) : std::string());
            if (f.state == PatternState::Shadowed)
                out += "<" + std::to_string(f.shadowedBy);
            out += " ";
        }
        return out;
    };
    auto check = [&](std::vector<CValueEntry> entries, std::vector<CPatternFinding>& findings) {
        CFile file;
        EXPECT_TRUE(file.Open(twice.path.string(), CFile::modeRead | CFile::shareDenyNone));
        return engine.Run(entries, file, &findings);
    };

    std::vector<CPatternFinding> findings;
    const CSearchEngine::CRunResult good = check(Entries(), findings);
    ASSERT_TRUE(good) << good.Error().Text(Language::Japanese);
    EXPECT_EQ(good->resultText, Run(engine, twice)->resultText);
    EXPECT_EQ(describe(findings), "0:found@7,40 ");

    std::vector<CValueEntry> mixed = Entries();
    mixed.push_back(entry("Q", "PATTERN", "C"));
    mixed.push_back(entry("p", "VALUE", "1"));
    mixed.push_back(entry("S", "PATTERN", "EE EE"));
    mixed.push_back(entry("T", "PATTERN", "11 CA"));
    findings.clear();
    const CSearchEngine::CRunResult failed = check(mixed, findings);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.Error().Text(Language::Japanese), BAD_PATTERN + "Q");
    EXPECT_EQ(describe(findings), "0:found@7,40 2:bad 3:shadowed<0 4:not-found 5:found@6,39 ");

    // An unknown name ends a plain run before the target is read; the check still reports.
    mixed[1].SetProperty(EntryProperty::VALUE, "Missing+4");
    findings.clear();
    const CSearchEngine::CRunResult unknown = check(mixed, findings);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.Error().code, SearchError::NameNotFound);
    EXPECT_EQ(describe(findings), "0:found@7,40 2:bad 3:shadowed<0 4:not-found 5:found@6,39 ");
}

// A process's module read with pages it could not read: no match crosses them, forward
// or backward, first or second, and no reference reads them.
TEST_F(EngineRunTest, UnreadableRangesTakeNoMatchAndNoValue) {
    // The pattern at 7 and 40 and 100; 40 crosses the unreadable 42..43, and 100 lies
    // beyond the unreadable 96..99 that the reference at 100+4 does not meet.
    std::string bytes = WithPattern(160, 7, '\x17');
    bytes.replace(40, 4, "\xCA\xFE\x01\xBE");
    bytes.replace(100, 5, "\xCA\xFE\x02\xBE\x55");
    const Target target = MakeTarget("module.bin", bytes);
    auto entries = [](const char* start, const char* forward, const char* reference) {
        std::vector<CValueEntry> e = Entries();
        e[0].SetProperty(EntryProperty::START, start);
        e[0].SetProperty(EntryProperty::FORWARD, forward);
        e[1].SetProperty(EntryProperty::VALUE, reference);
        return e;
    };
    struct Case {
        const char* label;
        const char* start;
        const char* forward;
        const char* reference;
        std::vector<CByteRange> unreadable;
        std::string result; // empty: the run fails with error
        SearchError error = SearchError::NoError;
        std::string findings; // of a checking run
    } cases[] = {
        {"none unreadable", "20", "1", "P+4", {}, "40 11 ", SearchError::NoError, "40,100"},
        {"forward past the range",
         "20",
         "1",
         "P+4",
         {{42, 2}},
         "100 55 ",
         SearchError::NoError,
         "100"},
        {"backward below it", "60", "NO", "P+4", {{42, 2}}, "7 17 ", SearchError::NoError, "7"},
        {"a match touching none",
         "0",
         "1",
         "P+4",
         {{12, 1}, {42, 2}},
         "7 17 ",
         SearchError::NoError,
         "7,100"},
        {"none left", "20", "1", "P+4", {{42, 2}, {103, 1}}, "", SearchError::PatternNotFound, ""},
        {"a reference into the range",
         "0",
         "1",
         "P+4",
         {{11, 1}},
         "",
         SearchError::UnreadableMemory,
         "7,40"},
    };
    CSearchEngine engine = Engine();
    engine.SetFormat("(P:d) (R:X) ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine.SetUnreadable(c.unreadable);
        std::vector<CValueEntry> run = entries(c.start, c.forward, c.reference);
        run[1].SetProperty(EntryProperty::LENGTH, "1");
        CFile file;
        ASSERT_TRUE(file.Open(target.path.string(), CFile::modeRead | CFile::shareDenyNone));
        const CSearchEngine::CRunResult result = engine.Run(run, file);
        if (c.result.empty()) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.Error().code, c.error);
        } else {
            ASSERT_TRUE(result) << result.Error().Text(Language::English);
            EXPECT_EQ(result->resultText, c.result);
        }
        std::vector<CPatternFinding> findings;
        run = entries(c.start, c.forward, c.reference);
        CFile again;
        ASSERT_TRUE(again.Open(target.path.string(), CFile::modeRead | CFile::shareDenyNone));
        static_cast<void>(engine.Run(run, again, &findings));
        ASSERT_EQ(findings.size(), 1u);
        std::string found;
        if (findings[0].state == PatternState::Found)
            found = std::to_string(findings[0].offset) +
                    (findings[0].next ? "," + std::to_string(*findings[0].next) : std::string());
        EXPECT_EQ(found, c.findings);
    }
}

// A LENGTH outside 1 to 8 is refused and leaves the length as it was: the reference still
// reads one byte, never nine into an eight-byte number.
TEST_F(EngineRunTest, RefusedLengthKeepsTheReferenceInItsBytes) {
    const Target target = MakeTarget("t.bin", WithPattern(64, 7, '\x17'));
    // The third text is 2 to the power of 32 plus 9. Cut to 32 bits it would be 9, and to 8 bits
    // as well, so it shows whether the range is checked on the full number.
    for (const char* length : {"9", "0", "4294967305", "-1"}) {
        SCOPED_TRACE(length);
        std::vector<CValueEntry> entries = Entries();
        // SetProperty must report the refusal. The run that follows then shows that the entry
        // still works with the length it had before, one byte, which gives the 17 in the result.
        EXPECT_FALSE(entries[1].SetProperty(EntryProperty::LENGTH, length));
        const CSearchEngine::CRunResult result = Run(Engine(), target, entries);
        ASSERT_TRUE(result) << result.Error().Text(Language::Japanese);
        EXPECT_EQ(result->resultText, "7 17 64 " + Md5Of(target.bytes));
    }
}

} // namespace

namespace {

// A search of a large target stops at its next read once cancelled, whichever thread
// reads (the digest's too), and fails with its own message; progress counts the bytes
// of the target read.
TEST_F(EngineRunTest, CancelStopsTheRunBeforeTheTargetIsRead) {
    constexpr uint64_t SIZE = uint64_t(1) << 30; // sparse: costs no disk
    constexpr uint64_t STOP_AT = uint64_t(32) << 20;
    const fs::path target = m_dir / "large.bin";
    std::ofstream(target, std::ios::binary).put('\0');
    fs::resize_file(target, SIZE);
    const fs::path definition = m_dir / "d.wib";
    // A pattern of the zero bytes' opposite: only the whole target would answer it, and
    // #md5 starts the digest's own reader beside the search.
    std::ofstream(definition, std::ios::binary)
        << "[P]\r\nTYPE=PATTERN\r\nVALUE=FF FF FF FF\r\n[FORMAT]\r\n(#md5:s)\r\n.\r\n";

    for (bool details : {false, true}) {
        std::mutex lock; // the digest's thread reports too
        uint64_t furthest = 0, total = 0;
        int calls = 0;
        CSearchControl control([&](uint64_t done, uint64_t size) {
            const std::lock_guard<std::mutex> held(lock);
            ++calls;
            furthest = std::max(furthest, done);
            total = size;
            if (done >= STOP_AT)
                control.Cancel();
        });
        SearchRequest request;
        request.definitionPath = definition.string();
        request.targetPath = target.string();
        request.workFilePath = (m_dir / "wib.tmp").string();
        request.keepDetails = details;
        request.control = &control;
        const SearchOutcome outcome = RunFileSearch(request);
        EXPECT_EQ(StatusOf(outcome), SearchStatus::RunFailed) << details;
        EXPECT_EQ(outcome.Error().failure.code, SearchError::Cancelled);
        EXPECT_EQ(OutcomeCode(outcome), "cancelled");
        EXPECT_EQ(OutcomeMessage(outcome, Language::English), "The search was cancelled.");
        EXPECT_EQ(total, SIZE);
        EXPECT_GT(calls, 1);
        EXPECT_GE(furthest, STOP_AT);
        EXPECT_LT(furthest, SIZE / 2) << "read on long after the cancel";
        EXPECT_FALSE(fs::exists(m_dir / "wib.tmp"));
    }
}

// The same definition read in the second syntax gives the same bytes, failures and
// messages included, wherever its text means the same in both: no name of an entry
// directly before "(" and no comma, which the second syntax reads as calls.
bool MeansTheSameInBothSyntaxes(const std::string& definition) {
    if (definition.find(',') != std::string::npos)
        return false;
    for (size_t i = definition.find('('); i != std::string::npos; i = definition.find('(', i + 1)) {
        size_t j = i;
        while (j > 0 && definition[j - 1] == ' ')
            --j;
        const unsigned char before = j > 0 ? static_cast<unsigned char>(definition[j - 1]) : ' ';
        if (std::isalpha(before) || before == '_' || before >= 0x80)
            return false;
    }
    return true;
}

TEST_F(SearchTest, SecondSyntaxGivesTheSameBytes) {
    size_t compared = 0;
    for (auto cases : {RunCases(), GraphCases(), PatternCases(), ValueCases(), FormatCases()}) {
        for (const SearchCase& c : cases) {
            if (c.workFile != WorkFile::Fresh || c.expect == Expect::BadDefinition ||
                !MeansTheSameInBothSyntaxes(c.definition))
                continue;
            const std::string lineEnd = c.definition.find('\r') == std::string::npos &&
                                                c.definition.find('\n') != std::string::npos
                                            ? "\n"
                                            : "\r\n";
            const fs::path target = m_dir / "target.bin";
            Write(target, c.target);
            std::vector<SearchOutcome> outcomes;
            for (int syntax = 0; syntax < 2; ++syntax) {
                const fs::path definition = m_dir / "def.wib";
                Write(definition,
                      (syntax ? "[SETTING]" + lineEnd + "SYNTAX=2" + lineEnd : std::string()) +
                          c.definition);
                SearchRequest request;
                request.definitionPath = definition.string();
                request.targetPath = target.string();
                request.workFilePath.clear();
                outcomes.push_back(RunFileSearch(request));
            }
            // Texts that only the second syntax reads as patterns ("?A", "?").
            if (!outcomes[0] && outcomes[0].Error().failure.code == SearchError::BadPattern)
                continue;
            EXPECT_EQ(StatusOf(outcomes[1]), StatusOf(outcomes[0])) << c.name;
            if (outcomes[0] && outcomes[1]) {
                EXPECT_EQ(outcomes[1]->resultText, outcomes[0]->resultText) << c.name;
            }
            EXPECT_EQ(OutcomeMessage(outcomes[1], Language::Japanese),
                      OutcomeMessage(outcomes[0], Language::Japanese))
                << c.name;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100u);
}

} // namespace
