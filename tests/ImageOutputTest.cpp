// What wib2-cli prints of the headers of crafted PE and ELF files: section names as
// printable text wherever they appear, targets inside the PE headers, and a word on why
// addresses are missing.
#include "ProcessRunner.h"
#include "platform/Utf8Sequence.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// lea rax, [rip + disp32]; ret: the displacement leads from RVA 0x1007 to RVA 0x3C.
const std::string LEA_TO_HEADERS("\x48\x8D\x05\x35\xF0\xFF\xFF\xC3", 8);

// A PE32+ file whose one code section, at file offset 0x200 and RVA 0x1000, has the
// name given and starts with LEA_TO_HEADERS.
std::string CodePe(const std::string& name) {
    std::string pe = BuildPe(true, {{name, 0x200, 0x1000, 0x200, 0x200, PE_CODE}}, 0x400);
    pe.replace(0x200, LEA_TO_HEADERS.size(), LEA_TO_HEADERS);
    return pe;
}

// An ELF64 file mapped high, whose code section at file offset 0x100 has the name
// given and starts with LEA_TO_HEADERS.
std::string CodeElf(const std::string& name) {
    const uint64_t base = 0xFFFFFFFF00000000;
    std::string elf = BuildElf(true, {{5, 0, base, 0x400, 0x400}}, 0x400, 0, -1,
                               {{name, 1, ELF_ALLOC_CODE, base + 0x100, 0x100, 0x100}});
    elf.replace(0x100, LEA_TO_HEADERS.size(), LEA_TO_HEADERS);
    return elf;
}

bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceLength(std::string_view(text).substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

class ImageOutputTest : public CScratchFolderTest {
protected:
    // In English, the language of the messages these tests look for (on Windows the
    // system's, English under wine).
    ProcessResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), WIB2_CLI_PATH);
        return RunProcess(args, m_dir.string(), "", {"LANGUAGE=", "LC_ALL=C"});
    }
    // In Japanese, where the system speaks it (not under wine).
    ProcessResult JapaneseCli(std::vector<std::string> args) {
        args.insert(args.begin(), WIB2_CLI_PATH);
        return RunProcess(args, m_dir.string(), "", {"LANGUAGE=", "LC_ALL=ja_JP.UTF-8"});
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteText(PathOf(name), bytes);
        return PathOf(name);
    }
};

// Code that refers to the image base: its target lies in the PE headers, where the
// file offset is the RVA.
TEST_F(ImageOutputTest, FollowIntoThePeHeadersGivesTheirOffset) {
    const std::string pe = Write("code.exe", CodePe(".text"));
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--rva"}}) {
        std::vector<std::string> args = {"make", "--follow", "--name", "A"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {pe, "0x200"});
        ProcessResult made = Cli(args);
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string definition =
            Write("made.wib", made.out + "[FORMAT]\r\nv=(A:I64X)\r\n.\r\n");
        ProcessResult check = Cli({"--check", definition, pe});
        EXPECT_EQ(check.status, 0) << check.err;
        EXPECT_NE(check.out.find("v=3C\r\n"), std::string::npos) << made.out << check.out;
    }
}

// A section name with line ends, brackets, bytes past ASCII or too many characters is
// printed escaped and clipped: it adds no entry to make's output, keeps --json valid
// UTF-8, and leaves the --check address column whole.
TEST_F(ImageOutputTest, SectionNamesArePrintedEscapedAndClipped) {
    const std::string hostile("\n[X]\n\xFF\xFE", 7);
    const std::string pe = Write("names.exe", CodePe(hostile));
    const std::string elf = Write("names.elf", CodeElf(std::string(64, 'L')));
    const std::string definition =
        Write("lea.wib", "[P]\r\nTYPE=PATTERN\r\nVALUE=48 8D 05\r\n[FORMAT]\r\np=(P:X)\r\n.\r\n");
    struct Case {
        const char* what;
        std::string target, printed, column;
    } cases[] = {
        {"PE", pe, "\\x0A[X]\\x0A\\xFF\\xFE", "\trva:0x00001000\tva:0x0000000140001000"},
        {"ELF", elf, std::string(29, 'L') + "...", "\trva:0x00000100\tva:0xFFFFFFFF00000100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessResult made = Cli({"make", "--arch", "x64", "--name", "A", c.target,
                                  c.what == std::string("PE") ? "0x200" : "0x100"});
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_NE(made.out.find("section " + c.printed + "\r\n"), std::string::npos) << made.out;
        EXPECT_EQ(made.out.find("\n[X]"), std::string::npos) << made.out;
        EXPECT_TRUE(IsUtf8(made.out));

        ProcessResult check = Cli({"--check", definition, c.target});
        EXPECT_EQ(check.status, 0) << check.err;
        EXPECT_NE(check.out.find("\tok\t" + c.printed + c.column + "\n"), std::string::npos)
            << check.out;

        ProcessResult json = Cli({"--json", definition, c.target});
        EXPECT_EQ(json.status, 0) << json.err;
        std::string escaped;
        for (char ch : c.printed)
            escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        EXPECT_NE(json.out.find("\"section\":\"" + escaped + "\""), std::string::npos) << json.out;
        EXPECT_TRUE(IsUtf8(json.out)) << json.out;
    }
}

// --json stays valid UTF-8 whatever bytes the target's path holds.
TEST_F(ImageOutputTest, JsonIsValidUtf8ForAnyPath) {
#ifdef _WIN32
    GTEST_SKIP()
        << "paths are UTF-16 on Windows: a name of bytes that are no UTF-8 cannot be given";
#endif
    const std::string definition =
        Write("mz.wib", "[P]\r\nTYPE=PATTERN\r\nVALUE=4D 5A\r\n[FORMAT]\r\np=(P:X)\r\n.\r\n");
    const std::string target = Write("t\xFF\xC0.bin", "MZ");
    ProcessResult json = Cli({"--json", definition, target});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(IsUtf8(json.out)) << json.out;
}

// Headers that lie leave --check without addresses, and it says why, once.
TEST_F(ImageOutputTest, CheckSaysWhyAddressesAreMissing) {
    const std::string lying =
        Write("lying.exe", BuildPe(true,
                                   {{".text", 0x200, 0x1000, 0x200, 0x200, PE_CODE},
                                    {".data", 0x200, 0x1100, 0x200, 0x400, PE_DATA}},
                                   0x600));
    const std::string definition = Write("two.wib", "[MZ]\r\nTYPE=PATTERN\r\nVALUE=4D 5A\r\n"
                                                    "[PE]\r\nTYPE=PATTERN\r\nVALUE=50 45 00 00\r\n"
                                                    "[FORMAT]\r\nm=(MZ:X)\r\n.\r\n");
    ProcessResult check = Cli({"--check", definition, lying});
    EXPECT_EQ(check.status, 0) << check.err;
    const std::string why = "addresses not shown: two sections overlap";
    const size_t at = check.out.find(why);
    EXPECT_NE(at, std::string::npos) << check.out;
    EXPECT_EQ(check.out.find(why, at + 1), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("MZ\t0x00000000\tok\n"), std::string::npos) << check.out;
#ifndef _WIN32
    check = JapaneseCli({"--check", definition, lying});
    EXPECT_NE(check.out.find("アドレスは表示できません: 2つのセクションが重なっています ("),
              std::string::npos)
        << check.out;
#endif
}

// An empty or raw NEW build is named for what it is, not for its machine.
TEST_F(ImageOutputTest, RepairNamesABuildThatIsNoImage) {
    const std::string pe = Write("old.exe", CodePe(".text"));
    const std::string definition =
        Write("lea.wib", "[P]\r\nTYPE=PATTERN\r\nVALUE=48 8D 05\r\n[FORMAT]\r\np=(P:X)\r\n.\r\n");
    struct Case {
        const char* what;
        std::string bytes, reason, japanese;
    } cases[] = {
        {"empty", "", "is an empty file", "は空のファイルです"},
        {"raw", std::string(0x400, '\x90'), "is not an executable image",
         "は実行形式 (PE・ELF) ではないファイルです"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string build = Write(std::string(c.what) + ".bin", c.bytes);
        ProcessResult run = Cli({"repair", definition, pe, build});
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(build + " " + c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("different machines"), std::string::npos) << run.err;
#ifndef _WIN32
        run = JapaneseCli({"repair", definition, pe, build});
        EXPECT_NE(run.err.find(build + " " + c.japanese), std::string::npos) << run.err;
#endif
    }
}

} // namespace
