// The values as code and data (--emit): each format read back by its language's own
// compiler or parser where the machine has one, the same bytes every run, the names
// refused that cannot be identifiers or that clash, and a file per target in a folder.
#include "ProcessRunner.h"
#include "tests/support/UniqueFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A target whose bytes 4..7 are 78 56 34 12.
const std::string TARGET = std::string("AB\x01\x02\x78\x56\x34\x12"
                                       "ABCD",
                                       12);

// Names with punctuation, the largest value a TOML integer holds, and one above it.
const std::string DEFINITION = "[Health-Offset]\r\nTYPE=PATTERN\r\nVALUE=78 56 34 12\r\n"
                               "[Word]\r\nTYPE=REFERENCE\r\nVALUE=4\r\nLENGTH=4\r\n"
                               "[Big]\r\nTYPE=VALUE\r\nVALUE=0x7FFFFFFFFFFFFFFF\r\n"
                               "[FORMAT]\r\nword=(Word:08X)\r\n.\r\n";
const std::string TOP = "[Top value]\r\nTYPE=VALUE\r\nVALUE=0-1\r\n";

// What a language's check prints for the values above, whatever it is.
const char* const EXPECTED_LINE = "4 305419896 9223372036854775807";

class EmitTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = CreateUniqueFolder("wib2-emit-test-");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { fs::remove_all(m_dir); }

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
        return RunProcess(args, m_dir.string(), "", {"LANGUAGE=C", "LC_ALL=C"});
    }
    ProcessResult Shell(const std::string& command) {
        return RunProcess({"/bin/sh", "-c", command}, m_dir.string());
    }
    // Whether the reader is there: its program, and for Python the module it reads with.
    bool Has(const std::string& program) {
        const size_t space = program.find(' ');
        if (space == std::string::npos)
            return Shell("command -v " + program + " >/dev/null").status == 0;
        return Shell(program.substr(0, space) + " -c 'import " + program.substr(space + 1) +
                     "' 2>/dev/null")
                   .status == 0;
    }

    fs::path m_dir;
};

// How each format is read back: the program that must be there, and a shell command
// that reads values.<format> and prints the three values.
struct CReader {
    const char* format;
    const char* program; // for Python, with the module that reads the format
    const char* command;
};

const CReader READERS[] = {
    {"hpp", "g++",
     "printf '#include \"values.hpp\"\\n#include <cstdio>\\nint main(){std::printf(\"%%llu %%llu "
     "%%llu\\\\n\",(unsigned long long)values::Health_Offset,(unsigned long long)values::Word,"
     "(unsigned long long)values::Big);}\\n' > main.cpp && g++ -std=c++17 -Wall -Werror -o main "
     "main.cpp && ./main"},
    {"py", "python3",
     "python3 -c 'import runpy; c = runpy.run_path(\"values.py\")[\"values\"]; "
     "print(c.Health_Offset, c.Word, c.Big)'"},
    {"json", "python3 json",
     "python3 -c 'import json; d = json.load(open(\"values.json\")); v = d[\"values\"]; "
     "assert d[\"namespace\"] == \"values\" and d[\"size\"] == 12 and len(d[\"md5\"]) == 32; "
     "print(v[\"Health-Offset\"], v[\"Word\"], v[\"Big\"])'"},
    {"toml", "python3 tomllib",
     "python3 -c 'import tomllib; d = tomllib.load(open(\"values.toml\", \"rb\")); "
     "v = d[\"values\"]; assert d[\"size\"] == 12; "
     "print(v[\"Health-Offset\"], v[\"Word\"], v[\"Big\"])'"},
    {"yaml", "python3 yaml",
     "python3 -c 'import yaml; d = yaml.safe_load(open(\"values.yaml\")); v = d[\"values\"]; "
     "assert d[\"size\"] == 12; print(v[\"Health-Offset\"], v[\"Word\"], v[\"Big\"])'"},
    {"rs", "rustc",
     "printf 'include!(\"values.rs\");\\nfn main(){println!(\"{} {} {}\", values::Health_Offset, "
     "values::Word, values::Big);}\\n' > main.rs && rustc -D warnings -o main main.rs && "
     "./main"},
    {"cs", "mcs",
     "printf 'class M{static void Main(){System.Console.WriteLine(\"{0} {1} {2}\", "
     "values.Health_Offset, values.Word, values.Big);}}\\n' > m.cs && mcs -warnaserror "
     "-out:m.exe values.cs m.cs && mono m.exe"},
    {"zig", "zig",
     "printf 'const v = @import(\"values.zig\").values;\\nconst std = @import(\"std\");\\npub "
     "fn main() void { std.debug.print(\"{} {} {}\\\\n\", .{v.Health_Offset, v.Word, v.Big}); "
     "}\\n' > main.zig && zig run main.zig 2>&1"},
};

TEST_F(EmitTest, EachFormatReadsBackInItsLanguage) {
    const std::string definition = Write("values.wib", DEFINITION);
    const std::string target = Write("target.bin", TARGET);
    std::vector<std::string> skipped;
    for (const CReader& reader : READERS) {
        SCOPED_TRACE(reader.format);
        const std::string file = std::string("values.") + reader.format;
        auto r = Cli({"--emit", reader.format, "-o", file, definition, target});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The same bytes on a second run: nothing in them changes from run to run.
        auto again = Cli({"--emit", reader.format, definition, target});
        EXPECT_EQ(again.out, Read((m_dir / file).string()));
        if (!Has(reader.program)) {
            skipped.push_back(reader.program);
            continue;
        }
        auto read = Shell(reader.command);
        EXPECT_EQ(read.status, 0) << read.out << read.err << Read((m_dir / file).string());
        EXPECT_EQ(read.out, std::string(EXPECTED_LINE) + "\n") << read.err;
    }
    if (!skipped.empty()) {
        std::string names;
        for (const std::string& name : skipped)
            names += " " + name;
        std::cout << "not installed, so not read back:" << names << "\n";
    }
}

TEST_F(EmitTest, CodeIsWrittenExactlyThisWay) {
    auto r = Cli({"--emit", "hpp", "--namespace", "game", Write("values.wib", DEFINITION),
                  Write("target.bin", TARGET)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "// Values found by wib2 with values.wib in target.bin.\n"
                     "// Target: 12 bytes, MD5 446ee69025a1ee653ddcd8f207aa94e3.\n"
                     "#pragma once\n"
                     "\n"
                     "#include <cstdint>\n"
                     "\n"
                     "namespace game {\n"
                     "inline constexpr std::uint64_t Health_Offset = 0x4;\n"
                     "inline constexpr std::uint64_t Word = 0x12345678;\n"
                     "inline constexpr std::uint64_t Big = 0x7FFFFFFFFFFFFFFF;\n"
                     "} // namespace game\n");
}

TEST_F(EmitTest, RefusesNamesThatCannotBeIdentifiersOrThatClash) {
    const std::string target = Write("target.bin", TARGET);
    struct Case {
        const char* label;
        const char* format;
        std::string definition;
        std::string message; // the start of the message
    } cases[] = {
        {"a name in Japanese", "hpp",
         "[\x92l]\r\nTYPE=VALUE\r\nVALUE=1\r\n", // 値 in CP932
         "The entry's name cannot be an identifier of C++.\nEntry: \xE5\x80\xA4"},
        {"a digit first", "rs", "[1st]\r\nTYPE=VALUE\r\nVALUE=1\r\n",
         "The entry's name cannot be an identifier of Rust.\nEntry: 1st"},
        {"a word of the language", "py", "[class]\r\nTYPE=VALUE\r\nVALUE=1\r\n",
         "The entry's name cannot be an identifier of Python.\nEntry: class"},
        {"two names, one identifier", "cs",
         "[a-b]\r\nTYPE=VALUE\r\nVALUE=1\r\n[a.b]\r\nTYPE=VALUE\r\nVALUE=2\r\n",
         "Two names become the same identifier in C#: a_b.\nEntries: a-b, a.b"},
        {"a name and the namespace", "zig", "[values]\r\nTYPE=VALUE\r\nVALUE=1\r\n",
         "Two names become the same identifier in Zig: values.\nEntries: values, values"},
        {"a value above TOML's integers", "toml", TOP,
         "The value does not fit a TOML integer (at most 0x7FFFFFFFFFFFFFFF).\nEntry: Top "
         "value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto r = Cli({"--emit", c.format, Write("values.wib", c.definition), target});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
#ifndef _WIN32 // the messages are in the language of the system's interface there
        EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
#endif
    }
    // A namespace that cannot be one, from the file name or given.
    auto r = Cli({"--emit", "hpp", Write("1st.wib", TOP), target});
    EXPECT_EQ(r.status, 1);
#ifndef _WIN32
    EXPECT_NE(r.err.find("The namespace \"1st\" cannot be an identifier of C++"), std::string::npos)
        << r.err;
#endif
    // Data takes any name as its key, as it stands.
    r = Cli({"--emit", "json", Write("values.wib", "[\x92l two]\r\nTYPE=VALUE\r\nVALUE=1\r\n"),
             target});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"\xE5\x80\xA4 two\": 1"), std::string::npos) << r.out;
}

TEST_F(EmitTest, SeveralTargetsWriteAFileEachIntoTheFolder) {
    const std::string definition = Write("values.wib", DEFINITION);
    const std::string one = Write("one.bin", TARGET);
    const std::string two = Write("two.bin", "xx" + TARGET);
    fs::create_directory(m_dir / "out");
    const std::string out = (m_dir / "out").string();
    auto r = Cli({"--emit", "py", "-o", out, definition, one, two});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Read(out + "/one.bin.py"), Cli({"--emit", "py", definition, one}).out);
    EXPECT_NE(Read(out + "/two.bin.py").find("Health_Offset = 0x6\n"), std::string::npos);

    struct Case {
        const char* label;
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {"no folder", {"--emit", "py", definition, one, two}, "need -o FOLDER"},
        {"a file, not a folder", {"--emit", "py", "-o", one, definition, one, two}, "not a folder"},
        {"one file name twice", {"--emit", "py", "-o", out, definition, one, one}, "both write"},
        {"an unknown format", {"--emit", "go", definition, one}, "--emit takes hpp"},
        {"with --json", {"--emit", "py", "--json", definition, one}, "exclude each other"},
        {"a namespace alone", {"--namespace", "x", definition, one}, "--namespace needs --emit"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        auto refusal = Cli(c.args);
        EXPECT_EQ(refusal.status, 64);
        EXPECT_NE(refusal.err.find(c.message), std::string::npos) << refusal.err;
    }
}

} // namespace
