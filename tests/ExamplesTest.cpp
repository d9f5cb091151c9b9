// The shipped examples give the values an independent reader finds.
#include "ProcessRunner.h"
#include "tests/support/UniqueFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// "key=value" lines of a result text.
std::map<std::string, std::string> Fields(const std::string& text) {
    // A value runs from the first '=' to the end of its line and may hold further '=' signs. A
    // line without '=' is skipped, and a key that comes twice keeps its last value. Callers look
    // fields up with operator[], so a missing field reads as an empty string.
    std::map<std::string, std::string> fields;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline stops at '\n' only, so the '\r' of a CRLF line would stay at the end of the
        // value and break the exact comparisons.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t equals = line.find('=');
        if (equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

std::string Example(const char* name) {
    return std::string(WIB2_SOURCE_DIR) + "/examples/" + name;
}

// One value of `readelf -h`, by the label it prints: the first word after "label:".
std::string ReadElfField(const std::string& output, const std::string& label) {
    // The colon belongs to the search, so a label matches only where it ends. The first match
    // anywhere in the output counts.
    const size_t at = output.find(label + ":");
    // "?" equals no real header value, so a label that is not there shows up as a failed
    // comparison.
    if (at == std::string::npos)
        return "?";
    std::istringstream rest(output.substr(at + label.size() + 1));
    std::string word;
    // Extraction skips the padding after the colon and stops at the next blank: "64 (bytes into
    // file)" gives "64".
    rest >> word;
    return word;
}

TEST(Examples, ElfInfoAgreesWithReadelf) {
#ifdef _WIN32
    GTEST_SKIP() << "needs ELF programs and readelf, which are Linux's";
#endif
    for (const std::string& target : {std::string(WIB2_CLI_PATH), std::string("/bin/ls")}) {
        auto wib = RunProcess({WIB2_CLI_PATH, Example("elf-info.wib"), target});
        ASSERT_EQ(wib.status, 0) << wib.err;
        // readelf translates its labels: ask for the English ones.
        auto readelf =
            RunProcess({"/usr/bin/readelf", "-h", target}, "", "", {"LANGUAGE=", "LC_ALL=C"});
        ASSERT_EQ(readelf.status, 0) << "readelf is needed (binutils)";
        auto f = Fields(wib.out);
        const std::string& h = readelf.out;
        // The first three characters of the script's value are replaced by "ELF" before the
        // comparison with a word such as "ELF64". The value needs at least three characters, since
        // substr throws past the end.
        EXPECT_EQ("ELF" + f["Class"].substr(3), ReadElfField(h, "Class"));
        EXPECT_EQ(f["Entry point"], ReadElfField(h, "Entry point address"));
        EXPECT_EQ(f["Program headers offset"], ReadElfField(h, "Start of program headers"));
        EXPECT_EQ(f["Section headers offset"], ReadElfField(h, "Start of section headers"));
        EXPECT_EQ(f["Program headers"], ReadElfField(h, "Number of program headers"));
        EXPECT_EQ(f["Section headers"], ReadElfField(h, "Number of section headers"));
        EXPECT_EQ(f["Section name table"], ReadElfField(h, "Section header string table index"));
        EXPECT_EQ(std::stoull(f["File size"]), fs::file_size(target));
        auto md5 = RunProcess({"/usr/bin/md5sum", target});
        // md5sum prints the digest first, as 32 hex digits, and the file name after it.
        EXPECT_EQ(f["MD5"], md5.out.substr(0, 32));
    }
}

// Writes the low byte first: 0x0122 in 2 bytes becomes 22 01. The image must already reach offset
// + bytes, as nothing grows it here, and bytes may be at most 8 to keep the shift below 64.
void Put(std::string& image, size_t offset, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        image[offset + i] = static_cast<char>(value >> (8 * i));
}

// A minimal PE image: DOS header, signature, COFF header, optional header.
std::string MakePe(bool pe32plus) {
    // 0x400 is the 1024 that the test expects as FileSize. What is not written below stays zero.
    std::string image(0x400, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    const size_t pe = 0xC8;
    Put(image, 0x3C, pe, 4);
    // The length is given because the literal holds NULs, at which a plain C string would end.
    // Four bytes replace four, so the offsets after them stay put.
    image.replace(pe, 4, std::string("PE\0\0", 4));
    Put(image, pe + 4, pe32plus ? 0x8664 : 0x14C, 2);
    Put(image, pe + 6, 5, 2);
    Put(image, pe + 8, 0x5F3759DF, 4);
    Put(image, pe + 20, pe32plus ? 0xF0 : 0xE0, 2);
    Put(image, pe + 22, 0x0122, 2);
    // The optional header follows the 4 signature bytes and the 20 bytes of the COFF header.
    const size_t opt = pe + 24;
    Put(image, opt, pe32plus ? 0x20B : 0x10B, 2);
    Put(image, opt + 16, 0x1A2B0, 4);
    // PE32+ has an 8-byte ImageBase at 24. PE32 has another 4-byte field there and its 4-byte
    // ImageBase at 28. Both end at 32, which is why the offsets 56 and 68 below serve both
    // layouts.
    if (pe32plus)
        Put(image, opt + 24, 0x140000000ull, 8);
    else
        Put(image, opt + 28, 0x00400000, 4);
    Put(image, opt + 56, 0x36000, 4);
    Put(image, opt + 68, pe32plus ? 3 : 2, 2);
    return image;
}

TEST(Examples, PeInfoReadsPe32AndPe32Plus) {
    const fs::path dir = CreateUniqueFolder("wib2-pe-");
    ASSERT_FALSE(dir.empty());
    for (bool plus : {false, true}) {
        const std::string path = (dir / (plus ? "app64.exe" : "app32.exe")).string();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the program opens it. Binary mode keeps Windows from turning 0x0A bytes into two.
        std::ofstream(path, std::ios::binary) << MakePe(plus);
        auto r = RunProcess({WIB2_CLI_PATH, Example("pe-info.wib"), path});
        ASSERT_EQ(r.status, 0) << r.err;
        auto f = Fields(r.out);
        // The bytes 'P', 'E', 0, 0 read as a little-endian number.
        EXPECT_EQ(f["Signature"], "0x00004550");
        EXPECT_EQ(f["e_lfanew"], "0xC8");
        EXPECT_EQ(f["Machine"], plus ? "0x8664" : "0x014C");
        EXPECT_EQ(f["NumberOfSections"], "5");
        EXPECT_EQ(f["TimeDateStamp"], "0x5F3759DF");
        EXPECT_EQ(f["OptionalMagic"], plus ? "0x20B" : "0x10B");
        EXPECT_EQ(f["ImageBase"], plus ? "0x140000000" : "0x400000");
        EXPECT_EQ(f["AddressOfEntryPoint"], "0x0001A2B0");
        EXPECT_EQ(f["SizeOfImage"], "0x00036000");
        EXPECT_EQ(f["Subsystem"], plus ? "3" : "2");
        EXPECT_EQ(f["FileSize"], "1024");
    }
    fs::remove_all(dir);
#ifdef _WIN32
    // The cross-built program itself is a 64-bit console program.
    auto self = RunProcess({WIB2_CLI_PATH, Example("pe-info.wib"), WIB2_CLI_PATH});
    ASSERT_EQ(self.status, 0) << self.err;
    auto f = Fields(self.out);
    EXPECT_EQ(f["Machine"], "0x8664");
    EXPECT_EQ(f["OptionalMagic"], "0x20B");
    EXPECT_EQ(f["Subsystem"], "3");
#endif
}

TEST(Examples, FindCodeRunsOnASystemBinary) {
#ifdef _WIN32
    GTEST_SKIP() << "needs an ELF system program, which is Linux's";
#endif
    auto r = RunProcess({WIB2_CLI_PATH, Example("find-code.wib"), "/bin/ls"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Places found \r\nELF header at           00000000\r\n", 0), 0u);
    // Every pattern of the example is unique there, so that --check passes.
    auto checked = RunProcess({WIB2_CLI_PATH, "--check", Example("find-code.wib"), "/bin/ls"});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out.find("ambiguous"), std::string::npos) << checked.out;
}

} // namespace
