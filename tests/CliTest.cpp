// The command-line contract: exact bytes on standard output, the message and exit
// status of every kind of failure, and the options.
#include "ProcessRunner.h"
#include "tests/support/UniqueFolder.h"

#include "platform/InputLimits.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Starts the built program as a child process and compares its standard output, error text and
// exit status with fixed expectations. A test gets a fresh folder from SetUp, fills it through
// Write, runs the program there through Cli or CliIn, and reads result files back through Read
// before TearDown deletes the folder. TARGET and GOOD_DEFINITION are inputs shared by many tests,
// and GOOD_RESULT is the text they give together. Tests that measure peak memory or send signals
// fork the program themselves and are skipped on Windows. Where a message depends on the language,
// SpeaksJapanese picks the expected text.
class CliTest : public ::testing::Test {
protected:
    // The running test's name goes into the folder's name, so a folder left behind by a crash
    // shows which test made it.
    void SetUp() override {
        m_dir = CreateUniqueFolder(std::string("wib2-cli-test-") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                   "-");
        // A fatal failure here keeps the test body from running, so no test writes to paths built
        // from an empty folder name.
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override {
        // A test may end while the folder is still read-only, and its entries could then not be
        // deleted. Adding the owner's bits, rather than replacing the mode, leaves the other bits
        // as they are.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }

    // Replaces a file of the same name, which lets loops reuse d.wib for case after case. Returns
    // the full path, ready to be an argument.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (m_dir / name).string();
        // Binary mode keeps CR LF and zero bytes as given on Windows too. The stream is a
        // temporary, so it is flushed and closed at the end of this statement, before a child
        // process can open the file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A file that cannot be opened reads as an empty string, so a caller that must tell a missing
    // file from an empty one has to check for that itself.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Takes args by value because the program's path is put in front of them. Tests that pass bare
    // names such as "t.bin" rely on m_dir being the folder the program runs in.
    ProcessResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), WIB2_CLI_PATH);
        return RunProcess(args, m_dir.string());
    }
    // Whether the CLI speaks Japanese here: on Linux the tests run as a Japanese user;
    // on Windows the system's interface language decides, which a test cannot set.
    bool SpeaksJapanese() {
#ifdef _WIN32
        // Provokes a failure with two files that do not exist and looks at the message. The
        // English one starts with "No " (rfind with position 0 tests just the start), so any other
        // start counts as Japanese.
        return Cli({(m_dir / "none.wib").string(), "none.bin"}).err.rfind("No ", 0) != 0;
#else
        return true;
#endif
    }
    // The same, for a user whose locale is lang (as LANG, the others cleared).
    ProcessResult CliIn(const std::string& lang, std::vector<std::string> args) {
        args.insert(args.begin(), WIB2_CLI_PATH);
        // By convention LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG, so a value
        // inherited from the tester's own session would otherwise decide the language instead of
        // lang.
        return RunProcess(args, m_dir.string(), "",
                          {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=" + lang});
    }

    fs::path m_dir;
};

// A target whose bytes 4..7 are 78 56 34 12; "AB" occurs twice.
const std::string TARGET = std::string("AB\x01\x02\x78\x56\x34\x12"
                                       "ABCD",
                                       12);

// Word is the four bytes at offset 4, printed as eight hexadecimal digits, and #size is the
// target's length. The line with the single dot closes the template.
const std::string GOOD_DEFINITION = "[Word]\r\n"
                                    "TYPE=REFERENCE\r\n"
                                    "VALUE=4\r\n"
                                    "LENGTH=4\r\n"
                                    "[FORMAT]\r\n"
                                    "word=(Word:08X)\r\n"
                                    "size=(#size:I64u)\r\n"
                                    ".\r\n";
// Bytes 78 56 34 12 read with the lowest byte first give 0x12345678, and TARGET is 12 bytes long.
// The line ends are the template's own CR LF.
const std::string GOOD_RESULT = "word=12345678\r\nsize=12\r\n";

TEST_F(CliTest, PrintsTheResultTextByteForByte) {
    auto r = Cli({Write("d.wib", GOOD_DEFINITION), Write("t.bin", TARGET)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, GOOD_RESULT);
    EXPECT_EQ(r.err, "");
    // Looks in the folder the program ran in, which must not be left with a work file of this
    // name.
    EXPECT_FALSE(fs::exists(m_dir / "wib.tmp"));
}

TEST_F(CliTest, ReportsEachFailureWithItsMessageAndStatus) {
    struct Case {
        const char* label;
        std::string definition; // empty: no definition file
        bool target;
        int status;
        std::string japanese;
        std::string english; // %D and %T stand for the two paths
    };
    const Case cases[] = {
        {"missing definition", "", true, 3,
         "定義ファイルが見つかりませんでした。パスを指定してください。\n",
         "No definition file was found at \"%D\". Give its path.\n"},
        {"missing target", GOOD_DEFINITION, false, 3,
         "検索対象が見つかりませんでした。パスを指定してください。\n",
         "No target file was found at \"%T\". Give its path.\n"},
        {"bad line", "[A]\r\nTYPE=pattern\r\n", true, 2,
         "行2の指定が正しくありません。\n\"TYPE=pattern\"\n",
         "Line 2 of the definition file is not valid:\n\"TYPE=pattern\"\n"},
        {"pattern not found", "[Sig]\r\nTYPE=PATTERN\r\nVALUE=FF FF\r\n", true, 1,
         "パターンが見つかりませんでした。\nSig\n", "The pattern was not found.\nEntry: Sig\n"},
        {"no type: empty message", "[A]\r\nVALUE=1\r\n", true, 1, "\n", "\n"},
        {"format error", "[FORMAT]\r\nx\r\n(nothing:d)\r\n.\r\n", true, 1,
         "フォーマットの指定が不正です。\n[FORMAT]2行目:nothing\n",
         "The [FORMAT] template is not valid.\nline 3 of the definition file: no entry is named "
         "nothing\n"},
        {"unknown name", "[A]\r\nTYPE=VALUE\r\nVALUE=Missing+1\r\n", true, 1,
         "値が見つかりませんでした。\nMissing\n",
         "No entry has the name Missing, which entry A uses.\n"},
        {"division by zero", "[A]\r\nTYPE=VALUE\r\nVALUE=1/0\r\n", true, 1,
         "値が計算できません。\nA\n",
         "The value of entry A cannot be computed: its expression divides by zero.\n"},
        {"unclosed parenthesis", "[A]\r\nTYPE=VALUE\r\nVALUE=(1+2\r\n", true, 1,
         "値が計算できません。\nA\n",
         "The value of entry A cannot be computed: its expression has a \"(\" without its \")\" "
         "or a \")\" without its \"(\".\n"},
    };
    const bool japanese = SpeaksJapanese();
    for (const Case& c : cases) {
        std::string definition =
            c.definition.empty() ? (m_dir / "none.wib").string() : Write("d.wib", c.definition);
        std::string target = c.target ? Write("t.bin", TARGET) : (m_dir / "none.bin").string();
        std::string english = c.english;
        for (auto [mark, path] : {std::pair{"%D", &definition}, {"%T", &target}})
            if (size_t at = english.find(mark); at != std::string::npos)
                english.replace(at, 2, *path);
        auto r = Cli({definition, target});
        EXPECT_EQ(r.status, c.status) << c.label;
        EXPECT_EQ(r.out, "") << c.label;
        EXPECT_EQ(r.err, japanese ? c.japanese : english) << c.label;
#ifndef _WIN32
        // The language comes from the environment; the status never changes with it.
        for (const char* lang : {"C", "en_US.UTF-8", ""}) {
            r = CliIn(lang, {definition, target});
            EXPECT_EQ(r.status, c.status) << c.label << " " << lang;
            EXPECT_EQ(r.err, english) << c.label << " " << lang;
        }
        r = CliIn("ja_JP.UTF-8", {definition, target});
        EXPECT_EQ(r.err, c.japanese) << c.label;
#endif
    }
}

// The result text is the template's output, whatever the user's language.
TEST_F(CliTest, ResultTextDoesNotChangeWithTheLanguage) {
    const std::string definition = Write("d.wib", GOOD_DEFINITION);
    const std::string target = Write("t.bin", TARGET);
    for (const char* lang : {"C", "ja_JP.UTF-8"}) {
        auto r = CliIn(lang, {definition, target});
        EXPECT_EQ(r.out, GOOD_RESULT) << lang;
    }
}

// A folder exists but cannot be read as a file. It shares status 3 with a missing path, yet the
// message has to say that opening failed, not that nothing was found. The folder is tried first as
// the definition, then as the target.
TEST_F(CliTest, RefusesFoldersWithTheOpenMessage) {
    const bool japanese = SpeaksJapanese();
    const std::string folder = m_dir.string();
    auto r = Cli({folder, Write("t.bin", TARGET)});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, japanese ? "定義ファイルを開けませんでした。\n"
                              : "The definition file \"" + folder + "\" could not be opened.\n");
    r = Cli({Write("d.wib", GOOD_DEFINITION), folder});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, japanese ? "検索対象を開けませんでした。\n"
                              : "The target file \"" + folder + "\" could not be opened.\n");
}

TEST_F(CliTest, UsageErrors) {
    const std::string d = Write("d.wib", GOOD_DEFINITION), t = Write("t.bin", TARGET);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {d},
        {d, t, t},
        {"--bogus", d, t},
        {d, t, "-o"},
        {"--json", "--check", d, t},
        {"--targets-from", t, d},
        {"--json", d, "--targets-from"},
        {"--json", "-0", d, t},
    };
    // The reason and a hint to the help, in two lines: not the help itself.
    for (const auto& args : cases) {
        auto r = Cli(args);
        EXPECT_EQ(r.status, 64) << args.size();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("wib2-cli: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("'wib2-cli --help'"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    }
    auto help = Cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(SpeaksJapanese() ? "使い方" : "Usage", 0), 0u);
    auto version = Cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "wib2 Version 2.0b (2.0.0.2)\n");
}

TEST_F(CliTest, OutputFileIsReplacedOnlyAfterSuccess) {
    const std::string t = Write("t.bin", TARGET);
    // The file exists beforehand with known contents, so the failed run can be seen to leave it
    // alone and the good run to replace it.
    const std::string out = Write("out.txt", "old contents");
    // The byte EE does not occur in TARGET, so the search fails after the definition has been read
    // without error.
    auto failed = Cli({"-o", out, Write("bad.wib", "[A]\r\nTYPE=PATTERN\r\nVALUE=EE\r\n"), t});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(Read(out), "old contents");

    auto ok = Cli({"-o", out, Write("d.wib", GOOD_DEFINITION), t});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "");
    EXPECT_EQ(Read(out), GOOD_RESULT);

    // The output's parent folder does not exist, so the search itself can succeed while its result
    // has nowhere to go. That must be reported as a failure, with the program's name in front.
    auto nowhere =
        Cli({"-o", (m_dir / "missing" / "out.txt").string(), (m_dir / "d.wib").string(), t});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("wib2-cli: "), std::string::npos);

#ifndef _WIN32 // Windows has no device that is always full
    // Opening this device works but writing to it fails with ENOSPC, so the error shows up when
    // the result is written or flushed. A program that ignored that would return 0.
    auto full = Cli({"-o", "/dev/full", (m_dir / "d.wib").string(), t});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("No space left"), std::string::npos);
#endif

    // Nothing but the output file is left in its folder.
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(m_dir))
        names.push_back(item.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before the comparison. A
    // temporary file left by any of the runs above would appear as an extra name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bad.wib", "d.wib", "out.txt", "t.bin"}));
}

TEST_F(CliTest, Utf8ConvertsTheResultText) {
    // 表 (95 5C) and 結果 in the template, CP932.
    const std::string definition = "[FORMAT]\r\n\x95\x5c \x8c\x8b\x89\xca=(#size:d)\r\n.\r\n";
    const std::string d = Write("d.wib", definition), t = Write("t.bin", TARGET);
    auto raw = Cli({d, t});
    // The second byte of 表 is 5C, which is a backslash in ASCII. Without --utf8 the bytes must
    // come out untouched; with it the pair must become one character, which a conversion going
    // byte by byte would get wrong.
    EXPECT_EQ(raw.out, "\x95\x5c \x8c\x8b\x89\xca=12\r\n");
    auto utf8 = Cli({"--utf8", d, t});
    EXPECT_EQ(utf8.out, "表 結果=12\r\n");
}

TEST_F(CliTest, JsonReportsEveryTargetOnOneLine) {
    const std::string d = Write("d.wib", GOOD_DEFINITION);
    auto r = Cli({"--json", d, Write("t.bin", TARGET), (m_dir / "none.bin").string()});
    // One missing target sets the status of the whole run, yet the target before it is still
    // reported as ok.
    EXPECT_EQ(r.status, 3);
    const size_t newline = r.out.find('\n');
    ASSERT_NE(newline, std::string::npos);
    // Cutting at the first newline works because line ends inside the result text are escaped in
    // JSON, so a raw newline can stand only at the end of a target's record.
    const std::string first = r.out.substr(0, newline), second = r.out.substr(newline + 1);
    EXPECT_NE(first.find("\"status\":\"ok\""), std::string::npos);
    EXPECT_NE(first.find("\"size\":12"), std::string::npos);
    // 305419896 is 0x12345678 in decimal: the JSON value is a plain number, while the result text
    // keeps the template's hexadecimal form.
    EXPECT_NE(first.find("\"name\":\"Word\",\"type\":\"REFERENCE\",\"value\":305419896"),
              std::string::npos);
    EXPECT_NE(first.find("\"result\":\"word=12345678\\r\\nsize=12\\r\\n\""), std::string::npos);
    EXPECT_NE(first.find("\"md5\":\""), std::string::npos);
    EXPECT_NE(second.find("\"status\":\"path-not-found\""), std::string::npos);
    EXPECT_NE(
        second.find(SpeaksJapanese()
                        ? "\"error\":\"検索対象が見つかりませんでした。パスを指定してください。\","
                          "\"code\":\"target-not-found\""
                        : "\"code\":\"target-not-found\""),
        std::string::npos)
        << second;
    EXPECT_EQ(second.back(), '\n');
#ifndef _WIN32
    // The error speaks the user's language; the code stays.
    r = CliIn("C", {"--json", d, (m_dir / "none.bin").string()});
    // The message has the path in quotation marks, which JSON escapes with a backslash, hence the
    // tripled backslashes in this literal.
    EXPECT_NE(r.out.find("\"error\":\"No target file was found at \\\"" +
                         (m_dir / "none.bin").string() +
                         "\\\". Give its path.\",\"code\":\"target-not-found\""),
              std::string::npos)
        << r.out;
#endif
}

// Targets listed in a file or on standard input, by lines or NUL-separated, come out
// in the order given, each as a run of its own would print it, whichever core ran it.
TEST_F(CliTest, TargetsFromAListKeepTheirOrder) {
    const std::string d = Write("d.wib", GOOD_DEFINITION);
    std::vector<std::string> targets;
    for (int i = 0; i < 40; ++i) {
        std::string bytes = TARGET;
        bytes[4] = static_cast<char>(i);
        targets.push_back(i % 13 == 5 ? (m_dir / ("none" + std::to_string(i))).string()
                                      : Write("t" + std::to_string(i) + ".bin", bytes));
    }
    // Of several targets, each message names its file in Japanese too.
    const bool japanese = SpeaksJapanese();
    std::string expectedOut, expectedErr, byLines, byNul;
    for (const std::string& target : targets) {
        const ProcessResult one = Cli({"--json", d, target});
        ASSERT_EQ(one.status, target.ends_with(".bin") ? 0 : 3) << target << one.err;
        expectedOut += one.out;
        expectedErr +=
            one.status == 3 && japanese
                ? "検索対象 \"" + target + "\" が見つかりませんでした。パスを指定してください。\n"
                : one.err;
        byLines += target + (target.size() % 2 ? "\r\n" : "\n\n");
        byNul += target + '\0';
    }
    const std::string listed = Write("list.txt", byLines);
    const struct {
        std::vector<std::string> args;
        std::string input;
    } cases[] = {
        {{"--json", d, "--targets-from", listed}, ""},
        {{"--json", d, "--targets-from=" + listed}, ""},
        {{"--json", d, "--targets-from", "-", "-0"}, byNul},
        {{"--json", d, targets[0], "--targets-from", "-"}, byLines.substr(byLines.find('\n') + 1)},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), WIB2_CLI_PATH);
        const ProcessResult all = RunProcess(args, m_dir.string(), c.input);
        EXPECT_EQ(all.status, 3) << c.args.back();
        EXPECT_EQ(all.out, expectedOut) << c.args.back();
        EXPECT_EQ(all.err, expectedErr) << c.args.back();
    }
    const ProcessResult missing = Cli({"--check", d, "--targets-from", "no-such-list"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("no-such-list"), std::string::npos);
}

// A NUL byte in a line of a list read by lines (a -0 list read without -0) would cut
// the path short and name another file: the list is refused, naming its line.
TEST_F(CliTest, TargetListLineWithANulByteIsRefused) {
    const std::string d = Write("d.wib", GOOD_DEFINITION), t = Write("t.bin", TARGET);
    const std::string list = Write("list.txt", t + "\n" + t + std::string("\0junk\n", 6));
    const ProcessResult japanese = Cli({"--json", d, "--targets-from", list});
    EXPECT_EQ(japanese.status, 3);
    EXPECT_EQ(japanese.out, "");
    EXPECT_NE(japanese.err.find("2"), std::string::npos) << japanese.err;
#ifndef _WIN32
    const ProcessResult english = CliIn("C", {"--json", d, "--targets-from", list});
    EXPECT_EQ(english.status, 3);
    EXPECT_EQ(english.out, "");
    EXPECT_EQ(english.err, "wib2-cli: the target list \"" + list +
                               "\" holds a NUL byte in line 2 (a list whose paths end in NUL "
                               "bytes needs -0)\n");
#endif
    const std::string byNul = Write("zero-ended.txt", t + '\0' + t + '\0');
    const ProcessResult nul = Cli({"--json", d, "--targets-from", byNul, "-0"});
    EXPECT_EQ(nul.status, 0) << nul.err;
    EXPECT_EQ(std::count(nul.out.begin(), nul.out.end(), '\n'), 2);
}

// A list is read no further than its bound: a larger one is refused before any target
// is searched.
TEST_F(CliTest, TargetListLargerThanItsBoundIsRefused) {
    const std::string d = Write("d.wib", GOOD_DEFINITION), t = Write("t.bin", TARGET);
    const std::filesystem::path large = m_dir / "large.txt";
    Write("large.txt", t + "\n");
    std::filesystem::resize_file(large, MAX_TARGET_LIST_BYTES + 1);
    const ProcessResult refused = CliIn("C", {"--json", d, "--targets-from", large.string()});
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.out, "");
#ifndef _WIN32
    EXPECT_EQ(refused.err, "wib2-cli: the target list \"" + large.string() + "\" is larger than " +
                               std::to_string(MAX_TARGET_LIST_BYTES) + " bytes\n");
#endif
}

// -o holds what standard output would: a search's result only when it succeeds, but a
// --json or --check report whatever its targets gave, the exit status saying how they
// fared.
TEST_F(CliTest, ReportsReplaceTheOutputFileWhateverTheirTargetsGave) {
    const std::string d = Write("d.wib", GOOD_DEFINITION), t = Write("t.bin", TARGET);
    const std::string missing = (m_dir / "none.bin").string();
    const std::string notFound = Write("nf.wib", "[P]\r\nTYPE=PATTERN\r\nVALUE=EE EE\r\n");
    const std::string out = (m_dir / "out.txt").string();
    const std::vector<std::vector<std::string>> runs = {
        {"--json", d, t, missing},
        {"--check", d, t, missing},
        {"--check", notFound, t},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0] + " " + args.back());
        const ProcessResult printed = Cli(args);
        ASSERT_NE(printed.status, 0);
        ASSERT_FALSE(printed.out.empty());
        Write("out.txt", "old contents");
        std::vector<std::string> toFile = args;
        toFile.insert(toFile.begin(), {"-o", out});
        const ProcessResult written = Cli(toFile);
        EXPECT_EQ(written.status, printed.status);
        EXPECT_EQ(written.out, "");
        EXPECT_EQ(Read(out), printed.out);
    }
    Write("out.txt", "old contents");
    EXPECT_EQ(Cli({"-o", out, d, missing}).status, 3);
    EXPECT_EQ(Read(out), "old contents");
#ifndef _WIN32
    // The help says so too.
    EXPECT_NE(CliIn("C", {"--help"}).out.find("report whatever its targets gave"),
              std::string::npos);
#endif
}

bool HasSignatureCommands(const ProcessResult& makeHelp); // below

#ifndef _WIN32
// A file name is text from outside: printed for a person, nothing in it reaches the
// terminal as a control (a title, a cleared screen, a line of its own); --json keeps
// the name exact.
TEST_F(CliTest, PathsReachTheTerminalEscaped) {
    const std::string d = Write("d.wib", GOOD_DEFINITION), t = Write("t.bin", TARGET);
    const std::string hostile = Write("\x1b]0;TITLE\x07\x1b[2J\n.bin", TARGET);
    const std::string shown = (m_dir / "\\x1B]0;TITLE\\x07\\x1B[2J\\x0A.bin").string();
    const ProcessResult check = Cli({"--check", d, t, hostile});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("== " + shown + "\n"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find('\x1b'), std::string::npos);

    const std::string gone = (m_dir / "\x1b[2Jgone").string();
    const ProcessResult missing = CliIn("C", {d, gone});
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.err, "No target file was found at \"" + (m_dir / "\\x1B[2Jgone").string() +
                               "\". Give its path.\n");
    const ProcessResult json = Cli({"--json", d, hostile});
    EXPECT_NE(json.out.find("\\u001b]0;TITLE\\u0007\\u001b[2J\\n.bin\""), std::string::npos)
        << json.out;
    std::vector<std::vector<std::string>> runs;
    for (const std::string& output : {gone, hostile})
        runs.push_back({"-o", output + "/x", d, t});
    runs.push_back({"--json", "-o", hostile, d, "--targets-from", hostile});
    if (HasSignatureCommands(Cli({"make", "--help"}))) {
        runs.push_back({"make", gone, "0x10"});
        runs.push_back({"make", hostile, "0x10"});
        runs.push_back({"repair", d, gone, t});
        runs.push_back({"repair", d, t, hostile});
    }
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        // Refused, or for repair between two copies a report, naming no path raw.
        const ProcessResult refused = CliIn("C", args);
        EXPECT_EQ(refused.err.find('\x1b'), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out.find('\x1b'), std::string::npos) << refused.out;
    }
}
#endif

#ifndef _WIN32
// One run of the program with its standard output, exit status and peak resident
// memory in KiB.
struct CMeasuredRun {
    int status = -1;
    std::string out;
    long peakKiB = -1;
};

// Forks, sends the child's standard output into a pipe, reads it to the end and then collects
// status and memory use together. The first element of args must be a path, since execv does not
// search PATH. Standard error is not captured.
CMeasuredRun MeasureRun(const std::vector<std::string>& args) {
    CMeasuredRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which live until execv has copied them. The
        // cast is needed for execv's signature; the strings are not changed.
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the flushing of stream
        // buffers copied from the test process, which would otherwise run a second time in the
        // child.
        _exit(127);
    }
    // While the parent holds a write end of its own, read would never report the end of the output
    // and the loop below would hang.
    close(pipeEnds[1]);
    char buffer[4096];
    // Reading has to come before waiting: a child that fills the pipe blocks until someone empties
    // it, and would then never exit.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where getrusage would mix in children that ended
    // earlier. Linux gives ru_maxrss in KiB.
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
        run.peakKiB = usage.ru_maxrss;
    }
    return run;
}
#endif

// Memory stays bounded whatever the target's size: a pattern near the start of a sparse
// 8 GiB file is found without reading the rest, one near its end from the end down, and
// a pattern that occurs nowhere in 1 GiB is looked for window by window, with the digest.
TEST_F(CliTest, MemoryStaysBoundedForLargeTargets) {
#ifdef _WIN32
    GTEST_SKIP() << "measures the peak memory of a child through fork and wait4, Linux's";
#else
    const std::string big = (m_dir / "sparse.bin").string();
    {
        std::ofstream file(big, std::ios::binary);
        // Seeking past the end leaves a hole that takes no disk space on file systems with sparse
        // files. The first text lands at 1 << 20, which is 0x100000.
        file.seekp(1 << 20);
        file << "NEAR START";
        file.seekp((8ll << 30) - 100);
        file << "NEAR END";
    }
    // The second text ends 92 bytes short of 8 GiB, so the file is extended to the exact size that
    // #size must print.
    fs::resize_file(big, 8ll << 30);
    // The patterns are "NEAR S" and "NEAR E", which differ in the last byte, so each fits one
    // place. B starts from an offset far beyond the end and searches backward.
    const std::string found =
        Write("found.wib", "[A]\r\nTYPE=PATTERN\r\nVALUE=4E 45 41 52 20 53\r\n"
                           "[B]\r\nTYPE=PATTERN\r\nVALUE=4E 45 41 52 20 45\r\n"
                           "START=0xFFFFFFFFFFFF\r\nFORWARD=NO\r\n"
                           "[FORMAT]\r\n(A:I64X) (B:I64X) (#size:I64u)\r\n.\r\n");
    const CMeasuredRun near = MeasureRun({WIB2_CLI_PATH, found, big});
    EXPECT_EQ(near.status, 0);
    // A is 0x100000. B is 0x200000000 minus 100 (0x64), which is 0x1FFFFFF9C, an offset that does
    // not fit in 32 bits.
    EXPECT_EQ(near.out, "100000 1FFFFFF9C 8589934592\r\n");
    EXPECT_GT(near.peakKiB, 0);
    // The limit is 64 MiB, far below the 8 GiB of the file, so reading the target into memory as a
    // whole would break it.
    EXPECT_LT(near.peakKiB, 64 * 1024);

    // Shrinking cuts off "NEAR END" but keeps "NEAR START". The bytes of "NONE" occur nowhere, so
    // the search cannot stop early.
    fs::resize_file(big, 1ll << 30);
    const std::string absent = Write("absent.wib", "[A]\r\nTYPE=PATTERN\r\nVALUE=4E 4F 4E 45\r\n"
                                                   "[FORMAT]\r\n(A:X)\r\n.\r\n");
    const CMeasuredRun checked = MeasureRun({WIB2_CLI_PATH, "--check", absent, big});
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.out, "A\t-\tnot found\n");
    EXPECT_LT(checked.peakKiB, 64 * 1024);
    const std::string digest = Write("digest.wib", "[FORMAT]\r\n(#md5:)\r\n.\r\n");
    const std::string zeros = (m_dir / "zeros.bin").string();
    // Creates an empty file first, because resize_file needs an existing one; the added gigabyte
    // then reads as zeros.
    std::ofstream(zeros, std::ios::binary).flush();
    fs::resize_file(zeros, 1ll << 30);
    const CMeasuredRun digested = MeasureRun({WIB2_CLI_PATH, digest, zeros});
    EXPECT_EQ(digested.out, "cd573cfaace07e7949bc0c46028904ff\r\n"); // 1 GiB of zeros
    EXPECT_LT(digested.peakKiB, 64 * 1024);
#endif
}

// A definition's text is bounded, and nothing past its first NUL byte is read: 512 MiB of
// NUL bytes cost no memory, and a 64 MiB template is refused as a bad definition.
TEST_F(CliTest, DefinitionTextIsBounded) {
#ifdef _WIN32
    GTEST_SKIP() << "measures the peak memory of a child through fork and wait4, Linux's";
#else
    const std::string t = Write("t.bin", TARGET);
    const std::string nuls = (m_dir / "nuls.wib").string();
    {
        std::ofstream file(nuls, std::ios::binary);
        file << "[FORMAT]\r\nsmall\r\n";
    }
    fs::resize_file(nuls, 512ll << 20);
    for (const char* mode : {"--json", "--check", "--quiet"}) {
        const CMeasuredRun read = MeasureRun({WIB2_CLI_PATH, mode, nuls, t});
        EXPECT_EQ(read.status, 0) << mode;
        EXPECT_LT(read.peakKiB, 64 * 1024) << mode;
    }
    const std::string huge = (m_dir / "huge.wib").string();
    {
        std::ofstream file(huge, std::ios::binary);
        file << "[FORMAT]\r\n";
        const std::string line(1000, 'x');
        for (int i = 0; i < 64 * 1024; ++i)
            file << line << "\r\n";
    }
    const CMeasuredRun refused = MeasureRun({WIB2_CLI_PATH, huge, t});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_LT(refused.peakKiB, 64 * 1024);
    const auto r = Cli({"--json", huge, t});
    EXPECT_NE(r.out.find("\"code\":\"definition-too-large\""), std::string::npos) << r.out;
#endif
}

// A definition saved as UTF-8 is searched as before, and a warning on standard error
// names its first such line; the result on standard output is unchanged.
TEST_F(CliTest, WarnsOfADefinitionLineThatIsNotCodePage932) {
    const std::string t = Write("t.bin", TARGET);
    const std::string utf8 = Write(
        "utf8.wib", "[A]\r\nTYPE=VALUE\r\nVALUE=1\r\n; caf\xc3\xa9\r\n[FORMAT]\r\n(A:d)\r\n.\r\n");
    for (const char* mode : {"", "--check", "--json"}) {
        std::vector<std::string> args = {utf8, t};
        if (*mode)
            args.insert(args.begin(), mode);
        for (const auto& [lang, warning] :
             {std::pair{"C", "Line 4 of the definition file is not code page 932"},
              {"ja_JP.UTF-8", "定義ファイルの4行目はコードページ932"}}) {
            auto r = CliIn(lang, args);
            EXPECT_EQ(r.status, 0) << mode << r.err;
#ifdef _WIN32
            // The system's interface language decides there, which a test cannot set.
            EXPECT_NE(r.err.find("932"), std::string::npos) << mode << r.err;
            static_cast<void>(warning);
#else
            EXPECT_EQ(r.err.rfind(warning, 0), 0u) << mode << r.err;
#endif
            EXPECT_NE(r.out.find(*mode == '-' && mode[2] == 'j' ? "1\\r\\n" : "1\r\n"),
                      std::string::npos)
                << mode << r.out;
        }
    }
    auto clean = Cli({Write("cp932.wib", "[\x96\xbc]\r\nTYPE=VALUE\r\nVALUE=1\r\n"), t});
    EXPECT_EQ(clean.err, "");
}

TEST_F(CliTest, CheckFlagsAmbiguousAndMissingPatterns) {
    const std::string t = Write("t.bin", TARGET);
    struct Case {
        std::string pattern;
        int status;
        std::string line;
    };
    const Case cases[] = {
        {"41 42 03", 0, "P\t-\tnot found\t"}, // and its nearest candidate, below
        {"41 42 43", 0, "P\t0x00000008\tok\n"},
        {"41 42", 1, "P\t0x00000000\tambiguous: also at 0x00000008\n"},
        {"4", 1, "P\t-\tbad pattern\n"},
    };
    for (const Case& c : cases) {
        auto r = Cli(
            {"--check", Write("d.wib", "[P]\r\nTYPE=PATTERN\r\nVALUE=" + c.pattern + "\r\n"), t});
        EXPECT_EQ(r.out.substr(0, c.line.size()), c.line) << c.pattern;
        EXPECT_EQ(r.status, c.line.find("\tok") != std::string::npos ? 0 : 1) << c.pattern;
    }

    // A pattern not found shows where it comes nearest, the bytes that differ there
    // marked, and a hint to repair it; --json gives the same candidate.
    const std::string broken = Write("broken.wib", "[P]\r\nTYPE=PATTERN\r\nVALUE=41 42 03\r\n");
    auto english = CliIn("C", {"--check", broken, t});
    auto japanese = CliIn("ja_JP.UTF-8", {"--check", broken, t});
#ifndef _WIN32
    EXPECT_EQ(english.out,
              "P\t-\tnot found\tnearest 0x00000000: 2 of 3 fixed bytes match\t41 42 [01]\n"
              "hint: a pattern not found may have moved in a new build; with an old build where "
              "it works, wib2-cli repair DEFINITION OLD-BUILD NEW-BUILD finds it again.\n");
    EXPECT_EQ(japanese.out.substr(0, japanese.out.find('\n') + 1),
              "P\t-\tnot found\t最も近い候補 0x00000000: 固定バイトのうち 2 個が一致 (全 3 個)\t"
              "41 42 [01]\n");
#endif
    EXPECT_NE(english.out.find("\t41 42 [01]\n"), std::string::npos) << english.out;
    auto json = Cli({"--json", broken, t});
    EXPECT_NE(
        json.out.find("\"code\":\"pattern-not-found\",\"nearest\":{\"offset\":0,\"hex\":"
                      "\"0x0000000000000000\",\"matched\":2,\"fixed\":3,\"bytes\":\"41 42 01\","
                      "\"differs\":[2]}}"),
        std::string::npos)
        << json.out;
}

// Of a definition an update broke through and through, the first patterns not found are
// placed, and the rest only said to be missing, so that the check keeps its speed.
TEST_F(CliTest, CheckPlacesTheFirstPatternsNotFoundOnly) {
    const std::string t = Write("t.bin", TARGET);
    std::string definition;
    for (size_t i = 0; i <= MAX_NEAREST_QUERIES; ++i)
        definition += "[P" + std::to_string(i) + "]\r\nTYPE=PATTERN\r\nVALUE=41 42 03\r\n";
    auto r = CliIn("C", {"--check", Write("many.wib", definition), t});
    size_t placed = 0;
    for (size_t at = r.out.find("\tnearest "); at != std::string::npos;
         at = r.out.find("\tnearest ", at + 1))
        ++placed;
    EXPECT_EQ(placed, MAX_NEAREST_QUERIES) << r.out;
    const std::string last = "P" + std::to_string(MAX_NEAREST_QUERIES) + "\t-\tnot found\n";
    EXPECT_NE(r.out.find(last), std::string::npos) << r.out;
}

// A definition of the second syntax: --check says so, warns of an entry that only a
// FALLBACK found, reports every EXPECT and fails on one that does not hold; --json says
// which pattern found each entry.
TEST_F(CliTest, CheckAndJsonReportTheSecondSyntax) {
    const std::string t = Write("t.bin", TARGET);
    const std::string head = "[SETTING]\r\nSYNTAX=2\r\n[P]\r\nTYPE=PATTERN\r\n"
                             "VALUE=11 22\r\nFALLBACK=4? 4?  4? ?4\r\n";
    const std::string format = "[FORMAT]\r\n(P:X)\r\n.\r\n";
    ProcessResult r = Cli({"--check", Write("d.wib", head + "EXPECT=!(P-8)\r\n" + format), t});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "syntax 2\n"
                     "P\t0x00000008\tok\twarning: VALUE not found, FALLBACK 1 found it\n"
                     "P\texpect\tholds (0x00000001)\n"
                     "8\r\n");
    r = Cli({"--check", Write("d.wib", head + "EXPECT=P-8\r\n" + format), t});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("P\texpect\tFAILED: EXPECT is 0\n"), std::string::npos) << r.out;
    r = Cli({"--json", Write("d.wib", head + format), t});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"foundBy\":\"FALLBACK 1\""), std::string::npos) << r.out;
    // The first syntax prints no such line, and refuses the keys.
    r = Cli({"--check", Write("d.wib", "[P]\r\nTYPE=PATTERN\r\nVALUE=41 42 43\r\n"), t});
    EXPECT_EQ(r.out, "P\t0x00000008\tok\n");
    r = Cli({"--check", Write("d.wib", "[P]\r\nTYPE=PATTERN\r\nVALUE=41\r\nFALLBACK=42\r\n"), t});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
}

// Arguments reach the program as UTF-8 on every system (on Windows from the UTF-16
// command line), so names that no ANSI code page spells work for every file.
TEST_F(CliTest, NonAsciiPathsOnTheCommandLine) {
    const fs::path folder = m_dir / fs::path(u8"定義 €");
    fs::create_directory(folder);
    // path.string() would convert to the system's narrow encoding on Windows and lose characters,
    // so the UTF-8 form is copied byte by byte into the string type RunProcess takes. Write and
    // Read are avoided here for the same reason.
    auto utf8 = [](const fs::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    };
    const fs::path definition = folder / fs::path(u8"検索.wib");
    const fs::path target = folder / fs::path(u8"対象 ✓.bin");
    const fs::path output = folder / fs::path(u8"結果.txt");
    std::ofstream(definition, std::ios::binary) << GOOD_DEFINITION;
    std::ofstream(target, std::ios::binary) << TARGET;

    auto r = Cli({utf8(definition), utf8(target)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, GOOD_RESULT);
    r = Cli({"-o", utf8(output), utf8(definition), utf8(target)});
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(output, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), GOOD_RESULT);
    in.close();
    r = Cli({"--json", utf8(definition), utf8(target)});
    EXPECT_NE(r.out.find("対象 ✓.bin\",\"status\":\"ok\""), std::string::npos) << r.out;
}

TEST_F(CliTest, WorksInAReadOnlyFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "permission bits: a folder on Windows cannot be made read-only this way";
#endif
    // Both files must be written before the folder loses its write bit.
    const std::string d = Write("d.wib", GOOD_DEFINITION), t = Write("t.bin", TARGET);
    // Read and execute still let the program list the folder and open files in it, but creating a
    // file there is refused.
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    auto r = Cli({d, t});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, GOOD_RESULT);
    fs::permissions(m_dir, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(m_dir / "wib.tmp"));
}

// The bytes of a file that make finds again by data alone, a pattern of it at 0x40, and
// a definition of that pattern, for make and repair on plain files.
struct CPlainBuild {
    std::string bytes;
    std::string definition;
};

CPlainBuild MakePlainBuild() {
    // The standard fixes the sequence of mt19937 for a given seed, and the bytes are taken
    // straight from it without a distribution, whose results may differ between libraries. The
    // content is thus the same on every system.
    std::mt19937 random(7);
    CPlainBuild build;
    for (int i = 0; i < 256; ++i)
        build.bytes.push_back(static_cast<char>(random() & 0xFF));
    static const char HEX[] = "0123456789ABCDEF";
    std::string pattern;
    for (int i = 0x40; i < 0x46; ++i) {
        // char may be signed, and shifting a negative value would give an index outside HEX. As
        // unsigned, a byte such as 0xA7 yields HEX[10] and HEX[7], "A7".
        const unsigned char byte = static_cast<unsigned char>(build.bytes[i]);
        pattern += std::string(pattern.empty() ? "" : " ") + HEX[byte >> 4] + HEX[byte & 15];
    }
    build.definition =
        "[P]\r\nTYPE=PATTERN\r\nVALUE=" + pattern + "\r\n[FORMAT]\r\np=(P:X)\r\n.\r\n";
    return build;
}

// A build without the signature maker has no make and repair to test.
bool HasSignatureCommands(const ProcessResult& makeHelp) {
    return makeHelp.out.find("Zydis") == std::string::npos; // named in both languages
}

// Every command reads its options by one grammar: values attached or separate, short
// and long, options before or after the arguments, "--" before an argument that starts
// with "-"; each form gives what the first of its group gives.
TEST_F(CliTest, EveryCommandTakesTheSameOptionForms) {
    Write("d.wib", GOOD_DEFINITION);
    // Names that start with a dash can be given only after "--", so these copies serve the forms
    // that test it.
    Write("-d.wib", GOOD_DEFINITION);
    Write("t.bin", TARGET);
    const CPlainBuild build = MakePlainBuild();
    Write("r.bin", build.bytes);
    Write("-r.bin", build.bytes);
    Write("r2.bin", build.bytes);
    Write("p.wib", build.definition);
    Write("-p.wib", build.definition);
    // An empty list adds no targets, which allows -0 to be used without changing the result.
    Write("none.list", "");
    const bool signature = HasSignatureCommands(Cli({"make", "--help"}));

    struct Group {
        const char* command;
        std::string outputFile; // the result is there, not on standard output; "" if none
        std::vector<std::vector<std::string>> forms;
    };
    // In "-0oout.txt" the flag -0 and the option -o share one dash, and the rest of the argument
    // is the value "out.txt". For repair, 0.5 must act as the default, since forms with and
    // without it have to give equal results.
    const Group groups[] = {
        {"search",
         "out.txt",
         {{"-o", "out.txt", "d.wib", "t.bin"},
          {"-oout.txt", "d.wib", "t.bin"},
          {"--output", "out.txt", "d.wib", "t.bin"},
          {"--output=out.txt", "d.wib", "t.bin"},
          {"d.wib", "t.bin", "-o", "out.txt"},
          {"-o", "out.txt", "--", "-d.wib", "t.bin"},
          {"--utf8", "-o", "out.txt", "d.wib", "--", "t.bin"}}},
        {"grouped search flags",
         "out.txt",
         {{"--json", "--targets-from", "none.list", "-0", "-o", "out.txt", "d.wib", "t.bin"},
          {"--json", "--targets-from=none.list", "-0oout.txt", "d.wib", "t.bin"},
          {"--json", "--targets-from", "none.list", "-0o", "out.txt", "d.wib", "t.bin"}}},
        {"make",
         "",
         {{"make", "--name", "Foo", "--data", "r.bin", "0x40"},
          {"make", "--name=Foo", "--data", "r.bin", "0x40"},
          {"make", "r.bin", "0x40", "--data", "--name", "Foo"},
          {"make", "--data", "--name=Foo", "--", "-r.bin", "0x40"},
          {"make", "--utf8", "--data", "--max-length=8", "--name", "Foo", "r.bin", "0x40"}}},
        {"repair",
         "out.wib",
         {{"repair", "-o", "out.wib", "p.wib", "r.bin", "r2.bin"},
          {"repair", "-oout.wib", "p.wib", "r.bin", "r2.bin"},
          {"repair", "--output", "out.wib", "p.wib", "r.bin", "r2.bin"},
          {"repair", "--output=out.wib", "--min-confidence=0.5", "p.wib", "r.bin", "r2.bin"},
          {"repair", "p.wib", "r.bin", "r2.bin", "--min-confidence", "0.5", "-o", "out.wib"},
          {"repair", "-o", "out.wib", "--", "-p.wib", "r.bin", "r2.bin"}}},
    };
    for (const Group& group : groups) {
        // Of the groups, those that do not write out.txt are make and repair, the ones a build may
        // lack.
        if (!signature && group.outputFile != "out.txt")
            continue;
        std::optional<ProcessResult> first;
        std::string firstFile;
        for (const auto& form : group.forms) {
            SCOPED_TRACE(std::string(group.command) + ": " + form[1] + " " + form[2]);
            // A result left by the previous form would otherwise pass for this one's. Removing a
            // file that does not exist is not an error.
            fs::remove(m_dir / "out.txt");
            fs::remove(m_dir / "out.wib");
            const ProcessResult r = Cli(form);
            EXPECT_EQ(r.status, 0) << r.err;
            const std::string file =
                group.outputFile.empty() ? "" : Read((m_dir / group.outputFile).string());
            if (!group.outputFile.empty()) {
                EXPECT_FALSE(file.empty());
            }
            // The first form is the reference for its group, so no expected text is written down;
            // its own run is checked just for status 0 and, where there is an output file, for
            // contents.
            if (!first) {
                first = r;
                firstFile = file;
                continue;
            }
            EXPECT_EQ(r.out, first->out);
            EXPECT_EQ(r.err, first->err);
            EXPECT_EQ(file, firstFile);
        }
    }
}

// The same mistakes are usage errors in every command, and -h or --help anywhere
// prints the usage.
TEST_F(CliTest, EveryCommandRefusesTheSameMistakes) {
    Write("d.wib", GOOD_DEFINITION);
    Write("t.bin", TARGET);
    const bool signature = HasSignatureCommands(Cli({"make", "--help"}));
    struct Command {
        std::vector<std::string> head;   // the command's name, if any
        std::vector<std::string> inputs; // its files
        std::string valueOption;         // an option that takes a value
    };
    std::vector<Command> commands = {{{}, {"d.wib", "t.bin"}, "-o"},
                                     {{}, {"d.wib", "t.bin"}, "--output"}};
    if (signature) {
        commands.push_back({{"make"}, {"t.bin", "0x4"}, "--name"});
        commands.push_back({{"repair"}, {"d.wib", "t.bin", "t.bin"}, "-o"});
        commands.push_back({{"repair"}, {"d.wib", "t.bin", "t.bin"}, "--output"});
    }
    for (const Command& command : commands) {
        const std::string& option = command.valueOption;
        const std::string attached = option.size() == 2 ? option : option + "=";
        const std::vector<std::vector<std::string>> mistakes = {
            {"--bogus"},  {"-Z"},          {"--utf8=yes"},  {"-h=1"},
            {option, ""}, {attached + ""}, {"--", "extra"}, {option},
        };
        for (const auto& mistake : mistakes) {
            std::vector<std::string> args = command.head;
            args.insert(args.end(), command.inputs.begin(), command.inputs.end());
            args.insert(args.end(), mistake.begin(), mistake.end());
            SCOPED_TRACE(args.front() + " " + mistake.front());
            const ProcessResult r = Cli(args);
            EXPECT_EQ(r.status, 64);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind("wib2-cli: ", 0), 0u) << r.err;
            const std::string help =
                command.head.empty() ? "wib2-cli" : "wib2-cli " + command.head.front();
            EXPECT_NE(r.err.find("'" + help + " --help'"), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        }
        for (const char* help : {"-h", "--help"}) {
            std::vector<std::string> args = command.head;
            args.push_back("--utf8");
            args.push_back(help);
            const ProcessResult r = Cli(args);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out.rfind(SpeaksJapanese() ? "使い方: wib2-cli" : "Usage: wib2-cli", 0), 0u)
                << r.out;
            EXPECT_EQ(r.err, "");
        }
        std::vector<std::string> version = command.head;
        version.push_back("--version");
        const ProcessResult r = Cli(version);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "wib2 Version 2.0b (2.0.0.2)\n");
        EXPECT_EQ(r.err, "");
    }
}

#ifndef _WIN32
// Every command speaks the user's language, all of it: English under an English locale
// (and under C, whatever LANGUAGE asks for, as gettext does), Japanese under a Japanese
// one.
TEST_F(CliTest, EveryCommandSpeaksTheUsersLanguage) {
    Write("d.wib", GOOD_DEFINITION);
    Write("t.bin", TARGET);
    const bool signature = HasSignatureCommands(Cli({"make", "--help"}));
    std::vector<std::vector<std::string>> heads = {{}};
    if (signature)
        heads.insert(heads.end(), {{"make"}, {"repair"}});
    auto ascii = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    const std::vector<std::vector<std::string>> runs = {
        {"--help"}, {"--bogus"}, {"none.wib", "t.bin"}, {"d.wib", "none.bin"}, {"d.wib"}};
    for (const auto& head : heads) {
        for (const auto& run : runs) {
            std::vector<std::string> args = head;
            args.insert(args.end(), run.begin(), run.end());
            if (!head.empty() && head.front() == "make" && run.size() == 2)
                args.back() = "0x4"; // make takes a target and an address
            args.insert(args.begin(), WIB2_CLI_PATH);
            SCOPED_TRACE(args[1] + " " + args.back());
            for (const std::vector<std::string>& english :
                 {std::vector<std::string>{
                      "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8"},
                  std::vector<std::string>{"LANGUAGE=ja_JP", "LC_ALL=C"}}) {
                const ProcessResult r = RunProcess(args, m_dir.string(), "", english);
                EXPECT_TRUE(ascii(r.out) && ascii(r.err)) << english[0] << r.out << r.err;
                EXPECT_FALSE(r.out.empty() && r.err.empty());
            }
            const ProcessResult r =
                CliIn("ja_JP.UTF-8", std::vector<std::string>(args.begin() + 1, args.end()));
            EXPECT_FALSE(ascii(r.out + r.err)) << r.out << r.err;
            if (run.front() == "--help") {
                EXPECT_EQ(r.out.rfind("使い方: wib2-cli", 0), 0u) << r.out;
            }
        }
    }
}
#endif

#ifdef _WIN32
// wib2-cli.exe carries the version it prints, as Explorer and installers read it.
TEST_F(CliTest, TheProgramCarriesItsVersionResource) {
    const std::wstring program = fs::path(WIB2_CLI_PATH).wstring();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, WIB2_VERSION_TEXT);
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\ProductVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(fs::path(std::wstring(text)).string(), WIB2_VERSION_TEXT);
    EXPECT_EQ(Cli({"--version"}).out,
              std::string("wib2 Version 2.0b (") + WIB2_VERSION_TEXT + ")\n");
}
#endif

// -o never names an input of the run, however it is spelled: the run is refused as a
// usage error and the input stays as it was.
TEST_F(CliTest, OutputNamingAnInputIsRefused) {
    const std::string d = Write("d.wib", GOOD_DEFINITION), t = Write("t.bin", TARGET);
    const std::string listed = Write("listed.bin", TARGET);
    const std::string list = Write("list.txt", listed + "\n");
    const CPlainBuild build = MakePlainBuild();
    const std::string oldBuild = Write("r.bin", build.bytes);
    const std::string newBuild = Write("r2.bin", build.bytes);
    const std::string p = Write("p.wib", build.definition);
    std::error_code linked;
    fs::create_hard_link(newBuild, m_dir / "alias.bin", linked);
    ASSERT_FALSE(linked) << linked.message();

    std::vector<std::vector<std::string>> cases = {
        {"-o", d, d, t},
        {"-o", "t.bin", d, t},
        {"--output=./t.bin", d, t},
        {"--check", "-o", listed, d, t, "--targets-from", list},
        {"--json", "-o", list, d, "--targets-from", list},
    };
    if (HasSignatureCommands(Cli({"make", "--help"}))) {
        cases.push_back({"repair", "-o", oldBuild, p, oldBuild, newBuild});
        cases.push_back({"repair", "-o", newBuild, p, oldBuild, newBuild});
        cases.push_back({"repair", "--output", "alias.bin", p, oldBuild, newBuild});
    }
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
        const ProcessResult r = Cli(args);
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("wib2-cli: -o ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("'wib2-cli"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Read(d), GOOD_DEFINITION);
    EXPECT_EQ(Read(t), TARGET);
    EXPECT_EQ(Read(listed), TARGET);
    EXPECT_EQ(Read(list), listed + "\n");
    EXPECT_EQ(Read(oldBuild), build.bytes);
    EXPECT_EQ(Read(newBuild), build.bytes);
}

// A search ended by SIGTERM or SIGINT leaves no work file in the folder for temporary
// files, and ends as the signal ends a program.
TEST_F(CliTest, InterruptedSearchLeavesNothingBehind) {
#ifdef _WIN32
    GTEST_SKIP() << "sends POSIX signals";
#else
    const fs::path temporary = m_dir / "tmp";
    fs::create_directory(temporary);
    const std::string big = (m_dir / "sparse.bin").string();
    std::ofstream(big, std::ios::binary).flush();
    fs::resize_file(big, 8ll << 30); // its digest takes seconds
    const std::string digest = Write("digest.wib", "[FORMAT]\r\n(#md5:)\r\n.\r\n");
    const std::string tmpdir = "TMPDIR=" + temporary.string();
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const pid_t pid = fork();
        if (pid == 0) {
            std::signal(SIGINT, SIG_DFL); // as an interactive shell starts a program
            std::signal(SIGTERM, SIG_DFL);
            // putenv keeps the pointer instead of copying the text. That works because tmpdir was
            // built before the fork and lives in the child until execl passes the environment on.
            putenv(const_cast<char*>(tmpdir.c_str()));
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            execl(WIB2_CLI_PATH, WIB2_CLI_PATH, digest.c_str(), big.c_str(), nullptr);
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        // Mid-search: the digest of the 8 GiB takes seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int status = 0;
        // With WNOHANG a result of 0 means that the child is still running. Without this check a
        // program that failed at once would leave an empty folder and prove nothing.
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended before it was interrupted";
        kill(pid, signal);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The program must end by the signal itself; catching it, cleaning up and returning a
        // status of its own would not satisfy WIFSIGNALED.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        std::vector<std::string> left;
        for (const auto& item : fs::directory_iterator(temporary))
            left.push_back(item.path().filename().string());
        // The message is built only if the check fails, so front() is not called on an empty
        // vector.
        EXPECT_TRUE(left.empty()) << left.front();
    }
#endif
}

} // namespace
