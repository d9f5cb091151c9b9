// Patterns made by "wib2-cli make", checked through "wib2-cli --check" against the
// symbol tables of the fixture programs; wildcards per instruction; output forms; bad
// inputs.
#include "FixtureDefinitions.h"
#include "ProcessRunner.h"
#include "image/ExecutableImage.h"
#include "platform/HexText.h"
#include "scan/Pattern.h"
#include "signature/CodeTemplate.h"
#include "signature/EntryText.h"
#include "signature/InstructionDecoder.h"
#include "signature/MakeRun.h"
#include "signature/MakeRunText.h"
#include "signature/PairIndex.h"
#include "signature/SignatureMaker.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The functions of a fixture: code symbols whose address lies in code.
std::vector<CFixtureSymbol> Functions(const std::string& path, const CFixtureImage& file) {
    std::vector<CFixtureSymbol> functions;
    for (const CFixtureSymbol& symbol : ReadFixtureSymbols(path)) {
        if ((symbol.type != 'T' && symbol.type != 't') || symbol.name[0] == '.')
            continue;
        CAddressResult at = file.image.VaToOffset(symbol.va);
        if (at && file.image.IsCodeOffset(at->offset))
            functions.push_back(symbol);
    }
    return functions;
}

class SignatureTest : public CScratchFolderTest {
protected:
    // In English, the language of the messages these tests look for (on Windows the
    // system's, English under wine); Japanese: as a Japanese user runs it.
    ProcessResult Cli(std::vector<std::string> args, bool japanese = false) {
        args.insert(args.begin(), WIB2_CLI_PATH);
        if (japanese)
            return RunProcess(args, m_dir.string(), "", {"LANGUAGE=ja_JP"});
        return RunProcess(args, m_dir.string(), "", {"LANGUAGE=", "LC_ALL=C"});
    }

    // Runs the entries through --check on each target: every pattern must be found
    // exactly once and the entry "A" must come out as each expected value.
    void ExpectEntriesFind(const std::string& entries, const std::vector<std::string>& targets,
                           const std::vector<uint64_t>& expected) {
        const std::string definition = PathOf("made.wib");
        // Entries of the second syntax say so, and need it said in [SETTING].
        const bool second = entries.find("needs SYNTAX=2") != std::string::npos;
        WriteText(definition, (second ? "[SETTING]\r\nSYNTAX=2\r\n" : "") + entries +
                                  "[FORMAT]\r\nv=(A:I64X)\r\n.\r\n");
        for (size_t k = 0; k < targets.size(); ++k) {
            ProcessResult check = Cli({"--check", definition, targets[k]});
            EXPECT_EQ(check.status, 0) << targets[k] << "\n" << entries << check.out << check.err;
            char want[40];
            std::snprintf(want, sizeof want, "v=%" PRIX64 "\r\n", expected[k]);
            EXPECT_NE(check.out.find(want), std::string::npos)
                << targets[k] << ": want " << want << entries << check.out;
        }
    }

    // Makes a pattern for the address and checks it finds expected in the target.
    std::string MakeAndCheck(const std::string& target, const std::string& address,
                             uint64_t expected, std::vector<std::string> options = {}) {
        // The entry has to be called A because the format line that ExpectEntriesFind writes
        // refers to that name.
        std::vector<std::string> args = {"make", "--name", "A"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(target);
        args.push_back(address);
        ProcessResult made = Cli(args);
        EXPECT_EQ(made.status, 0) << address << ": " << made.err;
        // EXPECT_EQ does not stop the test, so this condition keeps a failed make from causing a
        // second, misleading failure in the check.
        if (made.status == 0)
            ExpectEntriesFind(made.out, {target}, {expected});
        return made.out;
    }
};

const char* const FIXTURES[] = {"sigprog_v1.elf", "sigprog_v2.elf", "sigprog_v1_nopie.elf",
                                "sigprog_v1.exe", "sigprog_v2.exe"};

// ELF fixtures count as present in each build of the tests. PE fixtures count only when
// WIB2_HAVE_PE_FIXTURES is set, and tests skip them otherwise instead of failing.
bool Available(const std::string& fixture) {
    return !IsPeFixture(fixture) || WIB2_HAVE_PE_FIXTURES;
}

// Every function of every fixture, at every wildcard level: the patterns are made in
// this process, and one run of wib2-cli --check per fixture and level checks them all.
TEST_F(SignatureTest, EveryFunctionIsFoundOnceAtItsAddress) {
    for (const char* fixture : FIXTURES) {
        if (!Available(fixture))
            continue;
        SCOPED_TRACE(fixture);
        const std::string path = FixturePath(fixture);
        CFixtureImage file(path);
        const auto* data = reinterpret_cast<const unsigned char*>(file.bytes.data());
        CPairIndex index(data, file.bytes.size());
        const CSignatureFile view{data, file.bytes.size(), &file.image, &index};
        const std::vector<CFixtureSymbol> functions = Functions(path, file);
        ASSERT_GE(functions.size(), 8u);
        for (const char* level : {"tight", "balanced", "loose"}) {
            SCOPED_TRACE(level);
            CMakeOptions options;
            options.arch = ArchOfImage(file.image);
            options.level = *ParseWildcardLevel(level);
            std::string entries, format, expected;
            for (size_t k = 0; k < functions.size(); ++k) {
                const uint64_t offset = file.Offset(functions[k].va);
                CMakeResult made = MakeSignature(view, offset, options);
                ASSERT_TRUE(made) << functions[k].name << ": "
                                  << MakeFailureMessage(made.Error(), Language::English);
                CEntryRequest request;
                request.name = "F" + std::to_string(k);
                CEntryText text = MakeEntries(*made, view, options.arch, request);
                ASSERT_TRUE(text) << functions[k].name << ": "
                                  << EntryFailureMessage(text.Error(), Language::English);
                entries += *text;
                format += request.name + "=(" + request.name + ":I64X)\r\n";
                char line[64];
                std::snprintf(line, sizeof line, "%s=%" PRIX64 "\r\n", request.name.c_str(),
                              offset);
                expected += line;
            }
            const std::string definition = PathOf("all.wib");
            WriteText(definition, entries + "[FORMAT]\r\n" + format + ".\r\n");
            ProcessResult check = Cli({"--check", definition, path});
            EXPECT_EQ(check.status, 0) << check.out << check.err;
            EXPECT_EQ(check.out.find("\tambiguous"), std::string::npos) << check.out;
            EXPECT_EQ(check.out.find("\tnot found"), std::string::npos) << check.out;
            EXPECT_NE(check.out.find(expected), std::string::npos) << check.out;
        }
    }
}

// With --also the pattern finds the same function in both builds; where the code
// changed too much for that, make says so instead of giving a pattern.
TEST_F(SignatureTest, AlsoMakesPatternsThatSurviveBothBuilds) {
    const std::pair<const char*, const char*> pairs[] = {{"sigprog_v1.elf", "sigprog_v2.elf"},
                                                         {"sigprog_v1.exe", "sigprog_v2.exe"}};
    const char* const unchanged[] = {"checksum", "describe", "count_words",
                                     "report",   "fill_bss", "average"};
    for (const auto& [oldName, newName] : pairs) {
        if (!Available(oldName))
            continue;
        SCOPED_TRACE(oldName);
        const std::string oldPath = FixturePath(oldName), newPath = FixturePath(newName);
        CFixtureImage oldFile(oldPath), newFile(newPath);
        std::map<std::string, uint64_t> oldSymbols = ReadSymbols(oldPath);
        std::map<std::string, uint64_t> newSymbols = ReadSymbols(newPath);
        for (const char* function : {"checksum", "describe", "count_words", "report", "fill_bss",
                                     "average", "scale", "mix", "main"}) {
            SCOPED_TRACE(function);
            ProcessResult made = Cli({"make", "--name", "A", "--also", newPath, oldPath,
                                      "va:" + Hex(oldSymbols[function])});
            const bool mustWork = std::find(std::begin(unchanged), std::end(unchanged),
                                            std::string(function)) != std::end(unchanged);
            if (made.status != 0) {
                EXPECT_FALSE(mustWork) << made.err;
                EXPECT_EQ(made.status, 1);
                EXPECT_NE(made.err.find("wib2-cli: "), std::string::npos);
                continue;
            }
            ExpectEntriesFind(
                made.out, {oldPath, newPath},
                {oldFile.Offset(oldSymbols[function]), newFile.Offset(newSymbols[function])});
        }
    }
}

// --also given twice: the pattern matches once in each of the three builds.
TEST_F(SignatureTest, AlsoTakesSeveralBuilds) {
    for (const char* kind : {".elf", ".exe"}) {
        std::vector<std::string> paths;
        for (const char* version : {"sigprog_v1", "sigprog_v2", "sigprog_v3"})
            paths.push_back(FixturePath(version + std::string(kind)));
        if (!Available(paths[0]))
            continue;
        SCOPED_TRACE(kind);
        std::vector<uint64_t> expected;
        for (const std::string& path : paths)
            expected.push_back(CFixtureImage(path).Offset(ReadSymbols(path)["checksum"]));
        ProcessResult made = Cli({"make", "--name", "A", "--also", paths[1], "--also", paths[2],
                                  paths[0], "va:" + Hex(ReadSymbols(paths[0])["checksum"])});
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_NE(made.out.find("in each of the 2 other builds"), std::string::npos) << made.out;
        ExpectEntriesFind(made.out, paths, expected);
    }
}

// The instruction whose relative target (branch or rip-relative operand) is the VA
// wanted, searched in the function from its start.
std::optional<uint64_t> FindReference(const CFixtureImage& file, uint64_t functionVa,
                                      uint64_t targetVa) {
    CInstructionDecoder decoder(CodeArch::X64);
    const auto* data = reinterpret_cast<const unsigned char*>(file.bytes.data());
    uint64_t at = file.Offset(functionVa);
    for (int n = 0; n < 200 && at < file.bytes.size(); ++n) {
        CDecodedInstruction instruction = decoder.Decode(data + at, file.bytes.size() - at);
        const CInstructionField* field = instruction.RelativeField();
        if (field && *file.image.OffsetToVa(at) + instruction.length + field->value == targetVa)
            return at;
        at += instruction.length;
    }
    return std::nullopt;
}

// --follow turns a call or a rip-relative operand into its target: a file offset in the
// same section or, through the section table, in another one; an RVA for .bss or on
// request.
TEST_F(SignatureTest, FollowGivesTheTargetOfTheInstruction) {
    // Position-independent code: the data is reached rip-relative.
    for (const char* fixture :
         {"sigprog_v1.elf", "sigprog_v2.elf", "sigprog_v1.exe", "sigprog_v2.exe"}) {
        if (!Available(fixture))
            continue;
        SCOPED_TRACE(fixture);
        const std::string path = FixturePath(fixture);
        CFixtureImage file(path);
        std::map<std::string, uint64_t> symbols = ReadSymbols(path);
        const uint64_t base = file.image.ImageBase();
        struct Case {
            const char* function;
            const char* target;
            bool rva;
        } cases[] = {
            {"main", "checksum", false},     {"main", "wib2_marker", false},
            {"main", "wib2_marker", true},   {"fill_bss", "wib2_bss", false},
            {"report", "wib2_names", false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.function) + " -> " + c.target + (c.rva ? " (RVA)" : ""));
            const uint64_t targetVa = symbols[c.target];
            std::optional<uint64_t> at = FindReference(file, symbols[c.function], targetVa);
            ASSERT_TRUE(at) << "no reference found";
            CAddressResult target = file.image.VaToOffset(targetVa);
            const bool rva = c.rva || !target;
            // The second syntax says the same with SECTION= and rel32().
            for (const char* syntax : {"1", "2"}) {
                std::vector<std::string> options = {"--follow", "--syntax", syntax};
                if (c.rva)
                    options.push_back("--rva");
                const std::string entries =
                    MakeAndCheck(path, Hex(*at), rva ? targetVa - base : target->offset, options);
                if (syntax[0] == '2') {
                    EXPECT_NE(entries.find("\r\nSECTION=.text\r\n"), std::string::npos) << entries;
                    if (target) {
                        EXPECT_NE(entries.find("rel32("), std::string::npos) << entries;
                    }
                } else {
                    EXPECT_EQ(entries.find("SECTION="), std::string::npos) << entries;
                }
            }
        }
    }
}

// Two copies of the same code, each after different instructions: a pattern from the
// address cannot tell them apart, one from an instruction before it can.
TEST_F(SignatureTest, StartsBeforeTheAddressWhenItMustAndSaysSo) {
    CFixtureImage fixture(FixturePath("sigprog_v1.elf"));
    const std::string code = fixture.bytes.substr(
        fixture.Offset(ReadSymbols(FixturePath("sigprog_v1.elf"))["checksum"]), 80);
    std::string raw = std::string(64, '\xCC') + "\x90\x90\x90" + code + std::string(64, '\xCC') +
                      "\x48\x31\xC0" + code + std::string(64, '\xCC');
    const std::string path = PathOf("twice.bin");
    WriteText(path, raw);
    const uint64_t second = 64 + 3 + code.size() + 64 + 3;
    const std::string entries = MakeAndCheck(path, Hex(second), second, {"--arch", "x64"});
    EXPECT_NE(entries.find("[A_Match]"), std::string::npos) << entries;
    EXPECT_NE(entries.find("VALUE=A_Match+0x3"), std::string::npos) << entries;
}

// Which bytes of an instruction each level turns into wildcards ('x' kept, '?' wild).
TEST(WildcardTest, LevelsWildcardTheFieldsTheyName) {
    CFixtureImage nopie(FixturePath("sigprog_v1_nopie.elf")); // image base 0x400000
    ASSERT_EQ(nopie.image.ImageBase(), 0x400000u);
    struct Case {
        const char* what;
        CodeArch arch;
        std::string bytes;
        const char* tight;
        const char* balanced;
        const char* loose;
    } cases[] = {
        {"call rel32", CodeArch::X64, "\xE8\x11\x22\x33\x44", "x????", "x????", "x????"},
        {"jne rel8", CodeArch::X64, std::string("\x75\x10", 2), "x?", "x?", "x?"},
        {"mov rax, [rip+disp32]", CodeArch::X64, "\x48\x8B\x05\x11\x22\x33\x44", "xxx????",
         "xxx????", "xxx????"},
        {"movsd xmm0, [rip+disp32]", CodeArch::X64, "\xF2\x0F\x10\x05\x11\x22\x33\x44", "xxxx????",
         "xxxx????", "xxxx????"},
        {"mov rax, [rsp+0x20]", CodeArch::X64, "\x48\x8B\x44\x24\x20", "xxxxx", "xxxx?", "xxxx?"},
        {"cmp dword [rcx+0x100], 7", CodeArch::X64,
         std::string("\x81\xB9\x00\x01\x00\x00\x07\x00\x00\x00", 10), "xxxxxxxxxx", "xx????xxxx",
         "xx????????"},
        {"mov eax, 0x539", CodeArch::X64, std::string("\xB8\x39\x05\x00\x00", 5), "xxxxx", "xxxxx",
         "x????"},
        {"mov edi, image address", CodeArch::X64, std::string("\xBF\x00\x10\x40\x00", 5), "x????",
         "x????", "x????"},
        {"mov eax, [absolute image address] (32-bit)", CodeArch::X86,
         std::string("\xA1\x00\x10\x40\x00", 5), "x????", "x????", "x????"},
        {"undecodable byte", CodeArch::X64, "\x06", "x", "x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInstructionDecoder decoder(c.arch);
        const char* expected[] = {c.tight, c.balanced, c.loose};
        const WildcardLevel levels[] = {WildcardLevel::Tight, WildcardLevel::Balanced,
                                        WildcardLevel::Loose};
        for (int k = 0; k < 3; ++k) {
            CCodeTemplate code = BuildCodeTemplate(
                reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), 0,
                c.bytes.size(), &decoder, nopie.image, levels[k]);
            std::string mask;
            for (unsigned char m : code.mask)
                mask += m ? 'x' : '?';
            EXPECT_EQ(mask, expected[k]) << "level " << k;
        }
    }
}

// Decodes every one-line form back to bytes and mask.
CPattern FromHex(const std::string& line) {
    CPattern pattern;
    std::string text;
    for (size_t i = 0; i < line.size(); ++i)
        text += line[i] == '?' && (i + 1 >= line.size() || line[i + 1] != '?') &&
                        (i == 0 || line[i - 1] != '?')
                    ? "??"
                    : std::string(1, line[i]);
    if (CResult<CPattern, CPatternFailure> compiled = CompilePattern(text))
        pattern = std::move(*compiled);
    return pattern;
}

// Reads a line such as "\xE8\x11" "x?", made of two quoted strings with a space between them:
// first the bytes, then the mask.
CPattern FromCString(const std::string& line) {
    CPattern pattern;
    const size_t split = line.find("\" \"");
    // Index 0 is the opening quote and each byte takes four characters, with its digits two
    // further on. In the example the closing quote is at 9, so i takes the values 1 and 5 and the
    // bytes E8 and 11 are read.
    for (size_t i = 1; i + 3 < split + 1; i += 4)
        pattern.bytes.push_back(
            static_cast<unsigned char>(std::stoul(line.substr(i + 2, 2), nullptr, 16)));
    // Skips the quote, space and quote between the strings and stops before the final quote. In
    // the example the mask starts at index 12 and gives 1, 0.
    for (size_t i = split + 3; i < line.size() - 1; ++i)
        pattern.mask.push_back(line[i] == 'x');
    return pattern;
}

// Reads two brace lists, the pattern bytes and then a bit mask packed eight positions to a byte.
CPattern FromArray(const std::string& line) {
    CPattern pattern;
    const size_t split = line.find("} {");
    std::vector<unsigned> bits;
    for (size_t i = line.find("0x"); i != std::string::npos; i = line.find("0x", i + 1)) {
        const unsigned value = std::stoul(line.substr(i + 2, 2), nullptr, 16);
        // The place where one list closes and the next opens decides to which of them a value
        // belongs.
        if (i < split)
            pattern.bytes.push_back(static_cast<unsigned char>(value));
        else
            bits.push_back(value);
    }
    // The lowest bit comes first: position k is bit k % 8 of mask byte k / 8. A mask byte of 0x21
    // keeps positions 0 and 5, and position 9 is bit 1 of the second byte. Bits beyond the last
    // pattern byte are ignored.
    for (size_t k = 0; k < pattern.bytes.size(); ++k)
        pattern.mask.push_back((bits[k / 8] >> (k % 8)) & 1);
    return pattern;
}

TEST_F(SignatureTest, OneLineFormsSayTheSameAsTheEntry) {
    const std::string path = FixturePath("sigprog_v1.elf");
    // A call: its target is a wildcard, and "E8" alone is not unique.
    std::map<std::string, uint64_t> symbols = ReadSymbols(path);
    std::optional<uint64_t> call =
        FindReference(CFixtureImage(path), symbols["main"], symbols["checksum"]);
    ASSERT_TRUE(call);
    const std::string va = Hex(*call);
    ProcessResult made = Cli({"make", "--format", "all", path, va});
    ASSERT_EQ(made.status, 0) << made.err;
    auto lineAfter = [&](const std::string& label) {
        const size_t at = made.out.find(label);
        EXPECT_NE(at, std::string::npos) << label << "\n" << made.out;
        const size_t from = at + label.size();
        return made.out.substr(from, made.out.find_first_of("\r\n", from) - from);
    };
    CResult<CPattern, CPatternFailure> compiled = CompilePattern(lineAfter("VALUE="));
    ASSERT_TRUE(compiled);
    CPattern entry = std::move(*compiled);
    ASSERT_NE(std::find(entry.mask.begin(), entry.mask.end(), 0), entry.mask.end())
        << "the case needs a wildcard";
    for (unsigned char& m : entry.mask)
        m = m ? 1 : 0;
    struct Form {
        const char* label;
        CPattern (*parse)(const std::string&);
    } forms[] = {{"hex:    ", FromHex},
                 {"single: ", FromHex},
                 {"c:      ", FromCString},
                 {"array:  ", FromArray}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.label);
        CPattern parsed = form.parse(lineAfter(form.label));
        EXPECT_EQ(parsed.mask, entry.mask);
        EXPECT_EQ(parsed.bytes, entry.bytes);
    }
    ProcessResult single = Cli({"make", "--format", "single", path, va});
    EXPECT_EQ(single.status, 0);
    EXPECT_EQ(single.out.find('['), std::string::npos) << "one line only: " << single.out;
}

TEST_F(SignatureTest, BadInputsGiveAMessageAndAStatus) {
    const std::string elf = FixturePath("sigprog_v1.elf");
    std::map<std::string, uint64_t> symbols = ReadSymbols(elf);
    std::string lying = ReadWholeFile(elf);
    lying.resize(lying.size() / 2); // the section headers at the end are cut off
    WriteText(PathOf("cut.elf"), lying);
    WriteText(PathOf("raw.bin"), std::string(300, '\x90'));
    WriteText(PathOf("bytes.bin"), "ABCDEFGHIJ0123456789ABCDEFGHIJ");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {"address outside the file", {elf, "0xFFFFFFF"}, 1, "outside the file"},
        {"address in .bss",
         {elf, "va:" + Hex(symbols["wib2_bss"] + 16)},
         1,
         "no bytes in the file"},
        {"address in data", {elf, "va:" + Hex(symbols["wib2_marker"])}, 1, "holds no code"},
        {"address in no section", {elf, "rva:0x7FFFFFFF"}, 1, "in no section"},
        {"RVA of a raw file", {PathOf("raw.bin"), "rva:0x10"}, 1, "needs a PE or ELF file"},
        {"follow in plain data", {"--follow", PathOf("bytes.bin"), "0x10"}, 1, "--arch"},
        {"no unique pattern",
         {"--arch", "x64", PathOf("raw.bin"), "0x10"},
         1,
         "no pattern of at most 64 bytes"},
        {"cut ELF file", {PathOf("cut.elf"), "0x1000"}, 1, "ends inside its headers"},
        {"missing target",
         {PathOf("missing.elf"), "0x10"},
         3,
         "No target file was found at \"" + PathOf("missing.elf") + "\""},
        {"missing other build",
         {"--also", PathOf("missing.elf"), elf, "0x1000"},
         3,
         "No target file was found at \"" + PathOf("missing.elf") + "\""},
        {"a folder", {m_dir.string(), "0x10"}, 3, "could not be opened"},
        {"bad address", {elf, "rva:12G"}, 64, "bad address"},
        {"bad level", {"--wildcards", "medium", elf, "0x1000"}, 64, "--wildcards"},
        {"bad name", {"--name", "1st", elf, "0x1000"}, 64, "--name"},
        {"no address", {elf}, 64, "needs a target file and an address"},
        {"leading zero without 0x",
         {elf, "0000000000001190"},
         64,
         "decimal 1190 (0x4A6) or hexadecimal 0x1190 (4496)"},
        {"leading zero of an RVA", {elf, "rva:01190"}, 64, "write rva:0x1190 or rva:1190"},
        {"min above max", {"--min-length", "80", elf, "0x1000"}, 64, "--min-length"},
        {"strict: too few fixed bytes",
         {"--strict", PathOf("bytes.bin"), "0x10"},
         1,
         "only 1 fixed byte, and"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"make"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult result = Cli(args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
    // A raw file is plain bytes unless --arch says otherwise.
    MakeAndCheck(PathOf("bytes.bin"), "0x2", 2);
#ifndef _WIN32 // the language is the system's there, not the environment's
    // A Japanese user reads make's failures and warnings in Japanese.
    ProcessResult repeats = Cli({"make", "--arch", "x64", PathOf("raw.bin"), "0x10"}, true);
    EXPECT_EQ(repeats.status, 1);
    EXPECT_NE(repeats.err.find("最大 64 バイトのパターンで、0x10 から始まりそこだけに一致するものは"
                               "ありません: そこからのバイト列はほかの場所にもあります"),
              std::string::npos)
        << repeats.err;
    ProcessResult fragile = Cli({"make", "--name", "A", PathOf("bytes.bin"), "0x10"}, true);
    EXPECT_EQ(fragile.status, 0);
    EXPECT_NE(fragile.err.find("警告: A: パターンの固定バイトが 1 バイトしかなく"),
              std::string::npos)
        << fragile.err;
#endif
}

// --rva and --va give the place's RVA or VA, read through the file's own section table
// or program headers, also without --follow.
TEST_F(SignatureTest, RvaAndVaComeFromTheFilesHeaders) {
    for (const char* fixture : {"sigprog_v1.elf", "sigprog_v1_nopie.elf", "sigprog_v1.exe"}) {
        const std::string path = FixturePath(fixture);
        if (!Available(path))
            continue;
        SCOPED_TRACE(fixture);
        const CFixtureImage file(path);
        const uint64_t va = ReadSymbols(path)["checksum"];
        MakeAndCheck(path, "va:" + Hex(va), va - file.image.ImageBase(), {"--rva"});
        MakeAndCheck(path, "va:" + Hex(va), va, {"--va"});
    }
}

// The image base of an ELF file is one rule for the image reader and for the entries
// make writes, whatever the loadable segments' alignments: an alignment of 0 or of no
// power of two in the first, or a larger one in a later segment.
TEST_F(SignatureTest, ElfImageBaseIsOneRuleForReaderAndEntries) {
    const std::string original = FixturePath("sigprog_v1_nopie.elf");
    if (!Available(original))
        GTEST_SKIP() << "no non-PIE fixture";
    const uint64_t va = ReadSymbols(original)["checksum"];
    // Sets p_align of the index-th PT_LOAD of an ELF64 file.
    auto withAlign = [](std::string bytes, unsigned index, uint64_t align) {
        auto word = [&](size_t at, unsigned size) {
            uint64_t value = 0;
            for (unsigned k = 0; k < size; ++k)
                value |= uint64_t{static_cast<unsigned char>(bytes[at + k])} << (8 * k);
            return value;
        };
        const uint64_t phoff = word(0x20, 8), size = word(0x36, 2), count = word(0x38, 2);
        for (uint64_t i = 0, loads = 0; i < count; ++i) {
            const size_t at = static_cast<size_t>(phoff + i * size);
            if (word(at, 4) != 1 || loads++ != index)
                continue;
            for (unsigned k = 0; k < 8; ++k)
                bytes[at + 48 + k] = static_cast<char>(align >> (8 * k));
        }
        return bytes;
    };
    const struct {
        const char* what;
        unsigned load;
        uint64_t align;
    } cases[] = {
        {"first alignment 0", 0, 0},
        {"first alignment 3", 0, 3},
        {"first alignment 1", 0, 1},
        {"later alignment larger", 1, 0x1000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = PathOf("aligned.elf");
        WriteText(path, withAlign(ReadWholeFile(original), c.load, c.align));
        const CFixtureImage file(path);
        ASSERT_TRUE(file.image.IsMapped());
        MakeAndCheck(path, "va:" + Hex(va), va - file.image.ImageBase(), {"--rva"});
        MakeAndCheck(path, "va:" + Hex(va), va, {"--va"});
    }
}

// A definition reads numbers little-endian: an RVA or VA that needs the headers of a
// big-endian ELF file is refused, saying so, and the file offset is still made.
TEST_F(SignatureTest, BigEndianHeadersAreRefusedForAddresses) {
    std::string elf(0x200, '\0');
    auto put = [&](size_t at, unsigned size, uint64_t value) { // most significant first
        for (unsigned k = 0; k < size; ++k)
            elf[at + k] = static_cast<char>(value >> (8 * (size - 1 - k)));
    };
    elf.replace(0, 7,
                "\x7f"
                "ELF\x02\x02\x01");
    put(16, 2, 2);    // e_type: an executable
    put(18, 2, 8);    // e_machine: MIPS
    put(20, 4, 1);    // e_version
    put(0x20, 8, 64); // e_phoff
    put(0x34, 2, 64); // e_ehsize
    put(0x36, 2, 56); // e_phentsize
    put(0x38, 2, 1);  // e_phnum
    put(0x3A, 2, 64); // e_shentsize
    put(64, 4, 1);    // PT_LOAD
    put(68, 4, 5);    // readable, executable
    put(64 + 16, 8, 0x10000);
    put(64 + 32, 8, elf.size());
    put(64 + 40, 8, elf.size());
    put(64 + 48, 8, 0x1000);
    for (size_t k = 0x100; k < elf.size(); ++k)
        elf[k] = static_cast<char>(k * 37 + k / 7);
    const std::string path = PathOf("big.elf");
    WriteText(path, elf);
    for (const char* option : {"--va", "--rva"}) {
        SCOPED_TRACE(option);
        ProcessResult made = Cli({"make", "--data", option, path, "va:0x10120"});
        EXPECT_EQ(made.status, 1) << made.out;
        EXPECT_NE(made.err.find("big-endian"), std::string::npos) << made.err;
        EXPECT_TRUE(made.out.empty()) << made.out;
    }
    MakeAndCheck(path, "va:0x10120", 0x120, {"--data"});
}

// Names and VALUE texts are read up to 255 bytes: a --name from which make would derive
// a longer one is refused, before anything is printed.
TEST_F(SignatureTest, LongNamesAreRefusedWhereTheEntriesWouldNotRead) {
    const std::string elf = FixturePath("sigprog_v1.elf");
    const std::string address = "va:" + Hex(ReadSymbols(elf)["checksum"]);
    const struct {
        size_t length;
        const char* option;
        int status;
    } cases[] = {
        {255, nullptr, 0},
        {256, nullptr, 1},
        {240, "--rva", 1}, // its _CodeAddress and the VALUE that uses it grow past 255
        {30, "--rva", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.option ? c.option : ""));
        std::vector<std::string> args = {"make", "--name", std::string(c.length, 'N')};
        if (c.option)
            args.push_back(c.option);
        args.insert(args.end(), {elf, address});
        ProcessResult made = Cli(args);
        EXPECT_EQ(made.status, c.status) << made.err;
        if (c.status == 0) {
            const std::string definition = PathOf("long.wib");
            WriteText(definition, made.out + "[FORMAT]\r\nv\r\n.\r\n");
            EXPECT_EQ(Cli({"--check", definition, elf}).status, 0);
        } else {
            EXPECT_NE(made.err.find("too long"), std::string::npos) << made.err;
            EXPECT_TRUE(made.out.empty()) << made.out;
        }
    }
}

// A build named several times for --also, however it is spelled, is loaded and searched
// once; its match is still told for every time it is named.
TEST_F(SignatureTest, AlsoTakesEachFileOnce) {
    const std::string v1 = FixturePath("sigprog_v1.elf"), v2 = FixturePath("sigprog_v2.elf");
    const std::string address = "va:" + Hex(ReadSymbols(v1)["checksum"]);
    ProcessResult once = Cli({"make", "--name", "A", "--also", v2, v1, address});
    ASSERT_EQ(once.status, 0) << once.err;
    const size_t at = once.out.find("(match at ") + 10;
    const std::string match = once.out.substr(at, once.out.find(')', at) - at);
    std::vector<std::string> args = {"make", "--name", "A"};
    const size_t slash = v2.find_last_of("/\\");
    const std::string spelled = v2.substr(0, slash) + "/./" + v2.substr(slash + 1);
    for (int k = 0; k < 100; ++k)
        args.insert(args.end(), {"--also", k % 2 ? v2 : spelled});
    args.insert(args.end(), {v1, address});
    ProcessResult many = Cli(args);
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_NE(many.out.find("in each of the 100 other builds (matches at " + match + ", " + match),
              std::string::npos)
        << many.out;
}

// make --addresses-from: one definition with an entry for each address of the list,
// nm's lines among them, each entry giving its address; an address that fails is told
// with its line and leaves the others made.
TEST_F(SignatureTest, AddressesFromAListMakeOneDefinition) {
    const std::string elf = FixturePath("sigprog_v1.elf");
    std::map<std::string, uint64_t> symbols = ReadSymbols(elf);
    const CFixtureImage file(elf);
    const std::vector<std::string> functions = {"checksum", "classify", "describe", "mix"};
    std::string list = "# functions of the fixture\n\n";
    for (const std::string& name : functions) // as nm prints them
        list += HexDigits(symbols[name], 16) + " T " + name + "\n";
    list += "                 U puts\n";
    list += "va:" + Hex(symbols["main"]) + " Main\r\n"; // an address and a name, CR LF
    list += "va:" + Hex(symbols["wib2_marker"]) + "\n"; // data: no pattern
    list += HexDigits(symbols["wib2_marker"], 16) + " D wib2_marker\n"; // data: passed over
    list += "va:" + Hex(symbols["mix"]) + " mix\n";                     // a name taken before
    WriteText(PathOf("list.txt"), list);
    for (const char* option : {"file offsets", "--rva"}) {
        SCOPED_TRACE(option);
        std::vector<std::string> args = {"make", elf, "--addresses-from", PathOf("list.txt")};
        if (std::string(option) == "--rva")
            args.insert(args.begin() + 1, option);
        ProcessResult made = Cli(args);
        EXPECT_EQ(made.status, 1) << made.err;
        EXPECT_NE(made.err.find("line 9 (va:" + Hex(symbols["wib2_marker"]) + "): "),
                  std::string::npos)
            << made.err;
        EXPECT_NE(made.err.find("line 11 (va:" + Hex(symbols["mix"]) + "): the name mix is taken"),
                  std::string::npos)
            << made.err;
        std::string format = "[FORMAT]\r\n";
        std::string expected;
        std::vector<std::string> names = functions;
        names.push_back("Main");
        for (const std::string& name : names) {
            const uint64_t va = symbols[name == "Main" ? "main" : name];
            const uint64_t value =
                std::string(option) == "--rva" ? va - file.image.ImageBase() : file.Offset(va);
            format += name + "=(" + name + ":I64X)\r\n";
            expected += name + "=" + HexDigits(value) + "\r\n";
        }
        const std::string definition = PathOf("list.wib");
        WriteText(definition, made.out + format + ".\r\n");
        ProcessResult search = Cli({definition, elf});
        EXPECT_EQ(search.status, 0) << search.err;
        EXPECT_EQ(search.out, expected);
    }
    // A line that names no address is refused, with its number, before anything is made.
    WriteText(PathOf("bad.txt"), "0x10\nnot-an-address\n");
    ProcessResult bad = Cli({"make", elf, "--addresses-from", PathOf("bad.txt")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("line 2: bad address not-an-address"), std::string::npos) << bad.err;
    EXPECT_TRUE(bad.out.empty());
    EXPECT_EQ(Cli({"make", elf, "0x10", "--addresses-from", PathOf("bad.txt")}).status, 64);
}

// A list whose entries would pass what one definition holds (make --rva writes several
// entries for an address) makes the addresses that fit, and says of each one after them
// that the definition is full, rather than that its entries give no value: the entries
// printed read back as a definition, and each gives its address.
TEST_F(SignatureTest, AddressesPastWhatADefinitionHoldsAreLeftForAnotherRun) {
    const std::string elf = FixturePath("sigprog_v1.elf");
    const uint64_t checksum = ReadSymbols(elf).at("checksum");
    std::string list;
    for (int k = 0; k < 600; ++k)
        list += "va:" + Hex(checksum) + " F" + std::to_string(k) + "\n";
    WriteText(PathOf("many.txt"), list);
    ProcessResult made = Cli({"make", "--rva", elf, "--addresses-from", PathOf("many.txt")});
    EXPECT_EQ(made.status, 1) << made.err;
    EXPECT_NE(made.err.find("line 600 (va:" + Hex(checksum) +
                            "): a definition holds at most 1024 entries, and the addresses "
                            "before this one take "),
              std::string::npos)
        << made.err.substr(0, 2000);
    EXPECT_EQ(made.err.find("give no value"), std::string::npos) << made.err.substr(0, 2000);
    const CFixtureImage file(elf);
    const std::string definition = PathOf("many.wib");
    WriteText(definition, made.out + "[FORMAT]\r\nF0=(F0:I64X)\r\n.\r\n");
    ProcessResult search = Cli({definition, elf});
    EXPECT_EQ(search.status, 0) << search.err;
    EXPECT_EQ(search.out, "F0=" + HexDigits(checksum - file.image.ImageBase()) + "\r\n");
}

// --also: the match in the other build must be the place repair maps the target's place
// to, not a lookalike elsewhere. Here the other build holds the first bytes of checksum
// again at describe's place, and checksum's own first byte changed: a short pattern
// unique in both builds would sit on describe there.
TEST_F(SignatureTest, AlsoMatchesOnTheSameFunction) {
    const std::string v1 = FixturePath("sigprog_v1.elf");
    std::map<std::string, uint64_t> symbols = ReadSymbols(v1);
    const CFixtureImage file(v1);
    const uint64_t checksum = file.Offset(symbols["checksum"]);
    const uint64_t describe = file.Offset(symbols["describe"]);
    std::string other = ReadWholeFile(v1);
    other.replace(describe, 24, other.substr(checksum, 24));
    other[checksum] = other[checksum] == '\x90' ? '\xCC' : '\x90';
    const std::string lookalike = PathOf("lookalike.elf");
    WriteText(lookalike, other);
    ProcessResult made =
        Cli({"make", "--name", "A", "--also", lookalike, v1, "va:" + Hex(symbols["checksum"])});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out.find("(match at " + Hex(describe) + ")"), std::string::npos) << made.out;
    ExpectEntriesFind(made.out, {v1, lookalike}, {checksum, checksum});
}

// What makes a pattern fragile is said on standard error; the pattern is still made.
TEST_F(SignatureTest, FragilePatternsWarnAndMinLengthLengthensThem) {
    WriteText(PathOf("bytes.bin"), "ABCDEFGHIJ0123456789ABCDEFGHIJ");
    ProcessResult made = Cli({"make", "--name", "A", PathOf("bytes.bin"), "0x10"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("wib2-cli: warning: A: the pattern has only 1 fixed byte, and"),
              std::string::npos)
        << made.err;
    EXPECT_NE(made.out.find("VALUE=36\r\n"), std::string::npos) << made.out;

    const std::string longer =
        MakeAndCheck(PathOf("bytes.bin"), "0x10", 0x10, {"--min-length", "8"});
    EXPECT_NE(longer.find("VALUE=36 37 38 39 41 42 43 44\r\n"), std::string::npos) << longer;
}

// make's entries appended with >> to a definition, which ends its lines in CR LF: a
// lone LF would stay inside the line before, and the entries would vanish.
TEST_F(SignatureTest, EntriesAppendedToADefinitionAreRead) {
    const std::string elf = FixturePath("sigprog_v1.elf");
    CFixtureImage file(elf);
    const uint64_t va = ReadSymbols(elf)["checksum"];
    ProcessResult made = Cli({"make", "--name", "A", elf, "va:" + Hex(va)});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out.find('\n'), made.out.find("\r\n") + 1) << made.out;
    const std::string definition = PathOf("mine.wib");
    WriteText(definition, "; my definition\r\n[FORMAT]\r\nv=(A:I64X)\r\n.\r\n" + made.out);
    ProcessResult check = Cli({"--check", definition, elf});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    char want[40];
    std::snprintf(want, sizeof want, "v=%" PRIX64 "\r\n", file.Offset(va));
    EXPECT_NE(check.out.find(want), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("A\t0x"), std::string::npos) << check.out;
}

// A re-made entry appended under a name the definition has already (in another case) is
// shadowed: the first entry of a name is the one a search uses, so --check says so, with
// both lines, and fails.
TEST_F(SignatureTest, CheckFailsOnAShadowedEntry) {
    const std::string elf = FixturePath("sigprog_v1.elf");
    const uint64_t va = ReadSymbols(elf)["checksum"];
    ProcessResult made = Cli({"make", "--name", "A", elf, "va:" + Hex(va)});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string definition = PathOf("mine.wib");
    WriteText(definition, "; my definition\r\n[a]\r\nTYPE=OFFSET\r\nVALUE=0x10\r\n"
                          "[FORMAT]\r\nv=(A:I64X)\r\n.\r\n" +
                              made.out);
    const int madeLine = 8 + static_cast<int>(std::count(
                                 made.out.begin(), made.out.begin() + made.out.find("[A]"), '\n'));
    ProcessResult check = Cli({"--check", definition, elf});
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    const std::string want = "A\t-\tshadowed: line " + std::to_string(madeLine) +
                             " repeats the name of the entry at line 2, which a search uses\n";
    EXPECT_NE(check.out.find(want), std::string::npos) << want << check.out;
    EXPECT_NE(check.out.find("v=10\r\n"), std::string::npos) << check.out;

    // Without the earlier entry the same lines pass.
    WriteText(definition, "; my definition\r\n[FORMAT]\r\nv=(A:I64X)\r\n.\r\n" + made.out);
    EXPECT_EQ(Cli({"--check", definition, elf}).status, 0);
}

} // namespace

namespace {

// --check and --json name the section, RVA and VA of every pattern found in a PE or ELF
// target, and leave the result text as it was.
TEST_F(SignatureTest, CheckAndJsonGiveSectionRvaAndVa) {
    const std::string definition = PathOf("marker.wib");
    WriteText(definition, "[Marker]\nTYPE=PATTERN\nVALUE=57 49 42 32 2D 46 49 58\n"
                          "[FORMAT]\nm=(Marker:X)\n.\n");
    for (const char* fixture : {"sigprog_v1.elf", "sigprog_v1_nopie.elf", "sigprog_v1.exe"}) {
        if (!Available(fixture))
            continue;
        SCOPED_TRACE(fixture);
        const std::string path = FixturePath(fixture);
        CFixtureImage file(path);
        const uint64_t va = ReadSymbols(path)["wib2_marker"];
        const uint64_t rva = va - file.image.ImageBase();
        const char* section = IsPeFixture(fixture) ? ".rdata" : ".rodata";

        ProcessResult check = Cli({"--check", definition, path});
        EXPECT_EQ(check.status, 0) << check.err;
        char column[96];
        std::snprintf(column, sizeof column, "\tok\t%s\trva:0x%08" PRIX64 "\tva:0x%0*" PRIX64 "\n",
                      section, rva, file.image.Is64() ? 16 : 8, va);
        EXPECT_NE(check.out.find(column), std::string::npos) << column << check.out;
        ProcessResult plain = Cli({definition, path});
        EXPECT_TRUE(check.out.ends_with(plain.out)) << plain.out;

        ProcessResult json = Cli({"--json", definition, path});
        EXPECT_EQ(json.status, 0);
        const std::string fields = ",\"section\":\"" + std::string(section) +
                                   "\",\"rva\":" + std::to_string(rva) +
                                   ",\"va\":" + std::to_string(va) + "}";
        EXPECT_NE(json.out.find(fields), std::string::npos) << fields << json.out;
    }
    // A file that is neither PE nor ELF gets no addresses.
    WriteText(PathOf("raw.bin"), "xxWIB2-FIXxx");
    ProcessResult raw = Cli({"--check", definition, PathOf("raw.bin")});
    EXPECT_NE(raw.out.find("Marker\t0x00000002\tok\n"), std::string::npos) << raw.out;
    ProcessResult json = Cli({"--json", definition, PathOf("raw.bin")});
    EXPECT_EQ(json.out.find("\"rva\""), std::string::npos) << json.out;
}

} // namespace

namespace {

// A memory dump made from a fixture as a process holds it: every section (or loadable
// segment) at its RVA, the gaps between them zeros. zeroBase also clears the PE
// optional header's image base, as some dumpers leave it.
std::string MappedDump(const CFixtureImage& file, bool zeroBase = false) {
    uint64_t size = 0;
    for (const CImageSection& mapping : file.image.Mappings())
        size = std::max(size, mapping.rva + mapping.virtualSize);
    std::string dump(static_cast<size_t>(size), '\0');
    for (const CImageSection& mapping : file.image.Mappings())
        dump.replace(static_cast<size_t>(mapping.rva), static_cast<size_t>(mapping.fileSize),
                     file.bytes, static_cast<size_t>(mapping.fileOffset),
                     static_cast<size_t>(mapping.fileSize));
    if (zeroBase && file.image.Format() == ImageFormat::Pe) {
        const uint32_t nt =
            static_cast<unsigned char>(dump[0x3C]) | static_cast<unsigned char>(dump[0x3D]) << 8;
        dump.replace(nt + 24 + (file.image.Is64() ? 24 : 28), file.image.Is64() ? 8 : 4,
                     file.image.Is64() ? 8 : 4, '\0');
    }
    return dump;
}

// --mapped reads a dump by RVA: make's address is resolved there, its --rva and --va
// entries give the addresses of the running image, --check and --json show them, and
// repair finds a place again between two dumps.
TEST_F(SignatureTest, MappedDumpsAreReadByRva) {
    for (const char* fixture : {"sigprog_v1.elf", "sigprog_v1.exe"}) {
        if (!Available(fixture))
            continue;
        SCOPED_TRACE(fixture);
        const std::string path = FixturePath(fixture);
        CFixtureImage file(path);
        const uint64_t base = file.image.ImageBase();
        const uint64_t va = ReadSymbols(path)["checksum"];
        const uint64_t rva = va - base;
        const std::string dump = PathOf("dump.bin");
        WriteText(dump, MappedDump(file));

        // The place in the dump is its RVA, and so is the entry's value.
        const std::string entries =
            MakeAndCheck(dump, "va:" + Hex(va), rva, {"--mapped", "--name", "A"});
        EXPECT_NE(entries.find("file offset " + Hex(rva) + ", rva:" + Hex(rva)), std::string::npos)
            << entries;
        MakeAndCheck(dump, "rva:" + Hex(rva), rva, {"--mapped", "--rva"});
        MakeAndCheck(dump, "va:" + Hex(va), va, {"--mapped", "--va"});

        const std::string definition = PathOf("dump.wib");
        WriteText(definition, entries);
        // An ELF dump holds no section headers: its segments name the places.
        const std::string section =
            IsPeFixture(fixture) ? ".text" : file.image.MappingAtRva(rva)->name;
        char column[96];
        std::snprintf(column, sizeof column,
                      "A\t0x%08" PRIX64 "\tok\t%s\trva:0x%08" PRIX64 "\tva:0x%0*" PRIX64 "\n", rva,
                      section.c_str(), rva, file.image.Is64() ? 16 : 8, va);
        ProcessResult check = Cli({"--check", "--mapped", definition, dump});
        EXPECT_NE(check.out.find(column), std::string::npos) << column << check.out;
        ProcessResult json = Cli({"--json", "--mapped", definition, dump});
        const std::string fields =
            ",\"rva\":" + std::to_string(rva) + ",\"va\":" + std::to_string(va) + "}";
        EXPECT_NE(json.out.find(fields), std::string::npos) << fields << json.out;

        // A dump whose headers lost the image base takes it from --base.
        WriteText(dump, MappedDump(file, true));
        MakeAndCheck(dump, "rva:" + Hex(rva), va, {"--mapped", "--base", Hex(base), "--va"});
        check = Cli({"--check", "--mapped", "--base", Hex(base), definition, dump});
        EXPECT_NE(check.out.find(column), std::string::npos) << column << check.out;

        // repair between the dumps of two versions: the new place is the RVA in the new one.
        const std::string newer = std::string(fixture).replace(9, 1, "2");
        const std::string newPath = FixturePath(newer);
        const uint64_t newRva =
            ReadSymbols(newPath)["checksum"] - CFixtureImage(newPath).image.ImageBase();
        WriteText(PathOf("new.bin"), MappedDump(CFixtureImage(newPath)));
        WriteText(dump, MappedDump(file));
        ProcessResult repaired =
            Cli({"repair", "--json", "--mapped", definition, dump, PathOf("new.bin")});
        EXPECT_EQ(repaired.status, 0) << repaired.out << repaired.err;
        EXPECT_NE(repaired.out.find("\"new_offset\":" + std::to_string(newRva) + ","),
                  std::string::npos)
            << newRva << repaired.out;
    }
    // --base is an image base, in hex, and only for a dump; a plain search has no
    // addresses to show.
    const std::string dump = PathOf("dump.bin");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"make", "--base", "0x400000", dump, "0x10"},
          {"make", "--mapped", "--base", "4194304", dump, "0x10"},
          {"repair", "--base", "0x400000", dump, dump, dump},
          {"--mapped", dump, dump}}) {
        EXPECT_EQ(Cli(args).status, 64) << args[1];
    }
}

} // namespace

namespace {

// A process's module has pages nobody could read, zeros in its dump: make gives no
// pattern that stands on them, as a search of the process takes no match across them.
TEST(MakeUnreadableTest, NoPatternStandsOnBytesNobodyRead) {
    const std::string build = FixturePath("sigprog_v1.elf");
    CFixtureImage file(build);
    const uint64_t offset = file.Offset(ReadSymbols(build).at("weigh"));
    MakeRunRequest request;
    request.targetPath = build;
    request.address = CAddress{AddressKind::FileOffset, offset};
    request.name = "Weigh";
    const struct {
        const char* label;
        std::vector<CByteRange> unreadable;
        bool made;
    } cases[] = {
        {"all read", {}, true},
        {"a page elsewhere", {{0, 0x100}}, true},
        {"a byte of the code", {{offset + 1, offset + 2}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        request.targetUnreadable = c.unreadable;
        const CResult<CMakeRun, CMakeRunFailure> run = RunMake(request);
        EXPECT_EQ(run.HasValue(), c.made);
        if (!run)
            EXPECT_EQ(run.Error().error, MakeRunError::NotGivenBack);
    }
}

} // namespace
