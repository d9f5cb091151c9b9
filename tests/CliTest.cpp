// The command-line contract: exact bytes on standard output, the message and exit
// status of every kind of failure, and the options.
#include "ProcessRunner.h"
#include "tests/support/UniqueFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = CreateUniqueFolder(std::string("wib2-cli-test-") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                   "-");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override {
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    ProcessResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), WIB2_CLI_PATH);
        return RunProcess(args, m_dir.string());
    }

    fs::path m_dir;
};

// A target whose bytes 4..7 are 78 56 34 12; "AB" occurs twice.
const std::string TARGET = std::string("AB\x01\x02\x78\x56\x34\x12"
                                       "ABCD",
                                       12);

const std::string GOOD_DEFINITION = "[Word]\r\n"
                                    "TYPE=REFERENCE\r\n"
                                    "VALUE=4\r\n"
                                    "LENGTH=4\r\n"
                                    "[FORMAT]\r\n"
                                    "word=(Word:08X)\r\n"
                                    "size=(#size:I64u)\r\n"
                                    ".\r\n";
const std::string GOOD_RESULT = "word=12345678\r\nsize=12\r\n";

TEST_F(CliTest, PrintsTheResultTextByteForByte) {
    auto r = Cli({Write("d.wib", GOOD_DEFINITION), Write("t.bin", TARGET)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, GOOD_RESULT);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(m_dir / "wib.tmp"));
}

TEST_F(CliTest, ReportsEachFailureWithItsMessageAndStatus) {
    struct Case {
        const char* label;
        std::string definition; // empty: no definition file
        bool target;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"missing definition", "", true, 3,
         "定義ファイルが見つかりませんでした。パスを指定してください。\n"},
        {"missing target", GOOD_DEFINITION, false, 3,
         "検索対象が見つかりませんでした。パスを指定してください。\n"},
        {"bad line", "[A]\r\nTYPE=pattern\r\n", true, 2,
         "行2の指定が正しくありません。\n\"TYPE=pattern\"\n"},
        {"pattern not found", "[Sig]\r\nTYPE=PATTERN\r\nVALUE=FF FF\r\n", true, 1,
         "パターンが見つかりませんでした。\nSig\n"},
        {"no type: empty message", "[A]\r\nVALUE=1\r\n", true, 1, "\n"},
        {"format error", "[FORMAT]\r\nx\r\n(nothing:d)\r\n.\r\n", true, 1,
         "フォーマットの指定が不正です。\n[FORMAT]2行目:nothing\n"},
    };
    for (const Case& c : cases) {
        std::string definition =
            c.definition.empty() ? (m_dir / "none.wib").string() : Write("d.wib", c.definition);
        std::string target = c.target ? Write("t.bin", TARGET) : (m_dir / "none.bin").string();
        auto r = Cli({definition, target});
        EXPECT_EQ(r.status, c.status) << c.label;
        EXPECT_EQ(r.out, "") << c.label;
        EXPECT_EQ(r.err, c.err) << c.label;
    }
}

TEST_F(CliTest, RefusesFoldersWithTheOpenMessage) {
    auto r = Cli({m_dir.string(), Write("t.bin", TARGET)});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "定義ファイルを開けませんでした。\n");
    r = Cli({Write("d.wib", GOOD_DEFINITION), m_dir.string()});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "検索対象を開けませんでした。\n");
}

TEST_F(CliTest, UsageErrors) {
    const std::string d = Write("d.wib", GOOD_DEFINITION), t = Write("t.bin", TARGET);
    const std::vector<std::vector<std::string>> cases = {
        {}, {d}, {d, t, t}, {"--bogus", d, t}, {d, t, "-o"}, {"--json", "--check", d, t},
    };
    for (const auto& args : cases) {
        auto r = Cli(args);
        EXPECT_EQ(r.status, 64) << args.size();
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Usage"), std::string::npos);
    }
    auto help = Cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage"), std::string::npos);
    auto version = Cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "wib2 Version 2.0b (2.0.0.2)\n");
}

TEST_F(CliTest, OutputFileIsReplacedOnlyAfterSuccess) {
    const std::string t = Write("t.bin", TARGET);
    const std::string out = Write("out.txt", "old contents");
    auto failed = Cli({"-o", out, Write("bad.wib", "[A]\r\nTYPE=PATTERN\r\nVALUE=EE\r\n"), t});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(Read(out), "old contents");

    auto ok = Cli({"-o", out, Write("d.wib", GOOD_DEFINITION), t});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "");
    EXPECT_EQ(Read(out), GOOD_RESULT);

    auto nowhere =
        Cli({"-o", (m_dir / "missing" / "out.txt").string(), (m_dir / "d.wib").string(), t});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("wib2-cli: "), std::string::npos);

#ifndef _WIN32 // Windows has no device that is always full
    auto full = Cli({"-o", "/dev/full", (m_dir / "d.wib").string(), t});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("No space left"), std::string::npos);
#endif

    // Nothing but the output file is left in its folder.
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(m_dir))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bad.wib", "d.wib", "out.txt", "t.bin"}));
}

TEST_F(CliTest, Utf8ConvertsTheResultText) {
    // 表 (95 5C) and 結果 in the template, CP932.
    const std::string definition = "[FORMAT]\r\n\x95\x5c \x8c\x8b\x89\xca=(#size:d)\r\n.\r\n";
    const std::string d = Write("d.wib", definition), t = Write("t.bin", TARGET);
    auto raw = Cli({d, t});
    EXPECT_EQ(raw.out, "\x95\x5c \x8c\x8b\x89\xca=12\r\n");
    auto utf8 = Cli({"--utf8", d, t});
    EXPECT_EQ(utf8.out, "表 結果=12\r\n");
}

TEST_F(CliTest, JsonReportsEveryTargetOnOneLine) {
    const std::string d = Write("d.wib", GOOD_DEFINITION);
    auto r = Cli({"--json", d, Write("t.bin", TARGET), (m_dir / "none.bin").string()});
    EXPECT_EQ(r.status, 3);
    const size_t newline = r.out.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const std::string first = r.out.substr(0, newline), second = r.out.substr(newline + 1);
    EXPECT_NE(first.find("\"status\":\"ok\""), std::string::npos);
    EXPECT_NE(first.find("\"size\":12"), std::string::npos);
    EXPECT_NE(first.find("\"name\":\"Word\",\"type\":\"REFERENCE\",\"value\":305419896"),
              std::string::npos);
    EXPECT_NE(first.find("\"result\":\"word=12345678\\r\\nsize=12\\r\\n\""), std::string::npos);
    EXPECT_NE(first.find("\"md5\":\""), std::string::npos);
    EXPECT_NE(second.find("\"status\":\"path-not-found\""), std::string::npos);
    EXPECT_EQ(second.back(), '\n');
}

TEST_F(CliTest, CheckFlagsAmbiguousAndMissingPatterns) {
    const std::string t = Write("t.bin", TARGET);
    struct Case {
        std::string pattern;
        int status;
        std::string line;
    };
    const Case cases[] = {
        {"41 42 03", 0, "P\t-\tnot found\n"},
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
}

// Arguments reach the program as UTF-8 on every system (on Windows from the UTF-16
// command line), so names that no ANSI code page spells work for every file.
TEST_F(CliTest, NonAsciiPathsOnTheCommandLine) {
    const fs::path folder = m_dir / fs::path(u8"定義 €");
    fs::create_directory(folder);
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
    const std::string d = Write("d.wib", GOOD_DEFINITION), t = Write("t.bin", TARGET);
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    auto r = Cli({d, t});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, GOOD_RESULT);
    fs::permissions(m_dir, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(m_dir / "wib.tmp"));
}

} // namespace
