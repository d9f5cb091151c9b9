// Executable images: PE and ELF headers of real programs built for the test, headers
// built by hand that lie, and the address syntax.
#include "image/ExecutableImage.h"
#include "FixturePrograms.h"
#include "image/Address.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CLoaded {
    std::string bytes;
    CExecutableImage image;
    CImageFailure failure;
};

void Load(const std::string& bytes, CLoaded& loaded) {
    loaded.bytes = bytes;
    CMemoryByteSource source(reinterpret_cast<const unsigned char*>(loaded.bytes.data()),
                             loaded.bytes.size());
    loaded.failure = loaded.image.Parse(source);
}

void Put(std::string& bytes, size_t at, uint64_t value, unsigned size) {
    if (bytes.size() < at + size)
        bytes.resize(at + size, '\0');
    for (unsigned i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

struct CPeSection {
    const char* name;
    uint32_t virtualSize, rva, rawSize, rawOffset, flags;
};

constexpr uint32_t CODE = 0x60000020;
constexpr uint32_t DATA = 0xC0000040;

// A PE file with the sections given, the base relocation directory at relocRva, and
// the file size given; sectionCount overrides the header's count.
std::string BuildPe(bool is64, const std::vector<CPeSection>& sections, size_t fileSize,
                    uint32_t relocRva = 0, uint32_t relocSize = 0, int sectionCount = -1) {
    std::string pe;
    Put(pe, 0, 0x5A4D, 2);
    Put(pe, 0x3C, 0x40, 4);
    Put(pe, 0x40, 0x4550, 4);
    Put(pe, 0x44, is64 ? 0x8664 : 0x14C, 2);
    Put(pe, 0x46, sectionCount >= 0 ? sectionCount : sections.size(), 2);
    const uint32_t optionalSize = is64 ? 240 : 224;
    Put(pe, 0x54, optionalSize, 2);
    const size_t optional = 0x58;
    Put(pe, optional, is64 ? 0x20B : 0x10B, 2);
    if (is64)
        Put(pe, optional + 24, 0x140000000, 8);
    else
        Put(pe, optional + 28, 0x400000, 4);
    Put(pe, optional + 56, 0x10000, 4); // SizeOfImage
    Put(pe, optional + 60, 0x200, 4);   // SizeOfHeaders
    const size_t directories = optional + (is64 ? 112 : 96);
    Put(pe, directories - 4, 16, 4);
    Put(pe, directories + 5 * 8, relocRva, 4);
    Put(pe, directories + 5 * 8 + 4, relocSize, 4);
    size_t at = optional + optionalSize;
    for (const CPeSection& s : sections) {
        pe.resize(std::max(pe.size(), at + 40), '\0');
        std::strncpy(&pe[at], s.name, 8);
        Put(pe, at + 8, s.virtualSize, 4);
        Put(pe, at + 12, s.rva, 4);
        Put(pe, at + 16, s.rawSize, 4);
        Put(pe, at + 20, s.rawOffset, 4);
        Put(pe, at + 36, s.flags, 4);
        at += 40;
    }
    pe.resize(fileSize, '\0');
    return pe;
}

struct CElfSegment {
    uint32_t flags;
    uint64_t offset, vaddr, fileSize, memSize;
};

// An ELF file with no section headers and the loadable segments given.
std::string BuildElf(bool is64, const std::vector<CElfSegment>& segments, size_t fileSize,
                     unsigned phentsize = 0, int segmentCount = -1) {
    std::string elf = std::string("\x7F"
                                  "ELF",
                                  4);
    Put(elf, 4, is64 ? 2 : 1, 1);
    Put(elf, 5, 1, 1);
    Put(elf, 6, 1, 1);
    Put(elf, 16, 2, 2); // ET_EXEC
    Put(elf, 18, is64 ? 62 : 3, 2);
    const size_t phoff = is64 ? 64 : 52;
    const unsigned size = is64 ? 56 : 32;
    const unsigned count = segmentCount >= 0 ? segmentCount : segments.size();
    if (is64) {
        Put(elf, 32, phoff, 8);
        Put(elf, 54, phentsize ? phentsize : size, 2);
        Put(elf, 56, count, 2);
    } else {
        Put(elf, 28, phoff, 4);
        Put(elf, 42, phentsize ? phentsize : size, 2);
        Put(elf, 44, count, 2);
    }
    size_t at = phoff;
    for (const CElfSegment& s : segments) {
        Put(elf, at, 1, 4); // PT_LOAD
        if (is64) {
            Put(elf, at + 4, s.flags, 4);
            Put(elf, at + 8, s.offset, 8);
            Put(elf, at + 16, s.vaddr, 8);
            Put(elf, at + 32, s.fileSize, 8);
            Put(elf, at + 40, s.memSize, 8);
            Put(elf, at + 48, 0x1000, 8);
        } else {
            Put(elf, at + 4, s.offset, 4);
            Put(elf, at + 8, s.vaddr, 4);
            Put(elf, at + 16, s.fileSize, 4);
            Put(elf, at + 20, s.memSize, 4);
            Put(elf, at + 24, s.flags, 4);
            Put(elf, at + 28, 0x1000, 4);
        }
        at += size;
    }
    elf.resize(fileSize, '\0');
    return elf;
}

// Hand-built images whose headers tell the truth: conversions in both directions,
// section names, .bss, addresses in no section.
TEST(ExecutableImageTest, HandBuiltHeadersMapAddresses) {
    const std::vector<CPeSection> peSections = {{".text", 0x300, 0x1000, 0x400, 0x400, CODE},
                                                {".bss", 0x800, 0x2000, 0, 0, DATA},
                                                {".data", 0x100, 0x3000, 0x200, 0x800, DATA}};
    struct Case {
        const char* what;
        std::string bytes;
        ImageFormat format;
        ImageMachine machine;
        uint64_t base;
    };
    const Case cases[] = {
        {"PE32", BuildPe(false, peSections, 0xA00), ImageFormat::Pe, ImageMachine::X86, 0x400000},
        {"PE32+", BuildPe(true, peSections, 0xA00), ImageFormat::Pe, ImageMachine::X86_64,
         0x140000000},
        {"ELF32",
         BuildElf(false, {{5, 0, 0x8048000, 0x700, 0x700}, {6, 0x800, 0x804A800, 0x100, 0x900}},
                  0xA00),
         ImageFormat::Elf, ImageMachine::X86, 0x8048000},
        {"ELF64",
         BuildElf(true, {{5, 0, 0x400000, 0x700, 0x700}, {6, 0x800, 0x402800, 0x100, 0x900}},
                  0xA00),
         ImageFormat::Elf, ImageMachine::X86_64, 0x400000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLoaded loaded;
        Load(c.bytes, loaded);
        ASSERT_FALSE(loaded.failure) << loaded.failure.Message();
        const CExecutableImage& image = loaded.image;
        EXPECT_EQ(image.Format(), c.format);
        EXPECT_EQ(image.Machine(), c.machine);
        EXPECT_EQ(image.ImageBase(), c.base);
        const bool pe = c.format == ImageFormat::Pe;
        // A code byte, then a data byte, each both ways.
        const uint64_t codeOffset = pe ? 0x410 : 0x410;
        const uint64_t codeRva = pe ? 0x1010 : 0x410;
        EXPECT_EQ(image.OffsetToRva(codeOffset), codeRva);
        EXPECT_EQ(image.OffsetToVa(codeOffset), c.base + codeRva);
        CFileLookup back = image.VaToOffset(c.base + codeRva);
        EXPECT_EQ(back.place, AddressPlace::InFile);
        EXPECT_EQ(back.offset, codeOffset);
        EXPECT_TRUE(image.IsCodeOffset(codeOffset));
        const uint64_t dataRva = pe ? 0x3020 : 0x2820;
        EXPECT_EQ(image.RvaToOffset(dataRva).offset, 0x820u);
        EXPECT_EQ(image.OffsetToRva(0x820), dataRva);
        EXPECT_FALSE(image.IsCodeOffset(0x820));
        if (pe) {
            EXPECT_EQ(image.SectionAtOffset(codeOffset)->name, ".text");
            EXPECT_EQ(image.SectionAtOffset(0x820)->name, ".data");
            // Raw data past the virtual size is not mapped.
            EXPECT_FALSE(image.OffsetToRva(0x780));
        }
        // Zero-filled memory: pe .bss, the ELF data segment past its file bytes.
        const uint64_t bssRva = pe ? 0x2100 : 0x2980;
        EXPECT_EQ(image.RvaToOffset(bssRva).place, AddressPlace::NoFileBytes);
        EXPECT_EQ(image.RvaToOffset(0x9000).place, AddressPlace::Unmapped);
        EXPECT_EQ(image.VaToOffset(c.base - 1).place, AddressPlace::Unmapped);
        EXPECT_TRUE(image.IsImageVa(c.base + codeRva));
        EXPECT_FALSE(image.IsImageVa(c.base + 0x100000));
    }
}

TEST(ExecutableImageTest, OtherFilesAreRawAndMapNothing) {
    for (const std::string& bytes : {std::string(), std::string("MZ"), std::string(100, 'x'),
                                     std::string("\x7F"
                                                 "EL",
                                                 3)}) {
        CLoaded loaded;
        Load(bytes, loaded);
        EXPECT_FALSE(loaded.failure);
        EXPECT_EQ(loaded.image.Format(), ImageFormat::Raw);
        EXPECT_FALSE(loaded.image.OffsetToRva(0));
    }
}

// Headers that lie: each gives its error and leaves a raw image.
TEST(ExecutableImageTest, LyingHeadersGiveErrors) {
    const CPeSection text = {".text", 0x200, 0x1000, 0x200, 0x200, CODE};
    struct Case {
        const char* what;
        std::string bytes;
        ImageError error;
    };
    std::string badMagic = BuildPe(true, {text}, 0x400);
    Put(badMagic, 0x58, 0x30B, 2);
    const Case cases[] = {
        {"PE cut inside the COFF header", BuildPe(true, {text}, 0x400).substr(0, 0x48),
         ImageError::Truncated},
        {"PE cut inside the section table", BuildPe(true, {text}, 0x400).substr(0, 0x160),
         ImageError::Truncated},
        {"PE optional header magic", badMagic, ImageError::BadHeader},
        {"PE with 0xFFFF sections", BuildPe(true, {text}, 0x400, 0, 0, 0xFFFF),
         ImageError::BadCount},
        {"PE section past the end",
         BuildPe(false, {{".text", 0x1000, 0x1000, 0x1000, 0x200, CODE}}, 0x400),
         ImageError::SectionOutsideFile},
        {"PE section offset past the end",
         BuildPe(false, {{".text", 0x10, 0x1000, 0x10, 0xFFFFFFF0, CODE}}, 0x400),
         ImageError::SectionOutsideFile},
        {"PE sections sharing file bytes",
         BuildPe(true, {text, {".data", 0x200, 0x2000, 0x200, 0x300, DATA}}, 0x600),
         ImageError::SectionsOverlap},
        {"PE sections sharing addresses",
         BuildPe(true, {text, {".data", 0x200, 0x1100, 0x200, 0x400, DATA}}, 0x600),
         ImageError::SectionsOverlap},
        {"PE relocation table in no file bytes", BuildPe(true, {text}, 0x400, 0x5000, 0x10),
         ImageError::BadRelocations},
        {"PE relocation block shorter than its header",
         BuildPe(true, {text, {".reloc", 0x10, 0x2000, 0x200, 0x400, DATA}}, 0x600, 0x2000, 0x10),
         ImageError::BadRelocations},
        {"ELF identification cut",
         std::string("\x7F"
                     "ELF\x02\x01",
                     6),
         ImageError::Truncated},
        {"ELF class",
         [] {
             std::string e = BuildElf(true, {}, 0x100);
             e[4] = 7;
             return e;
         }(),
         ImageError::BadHeader},
        {"ELF program header size", BuildElf(true, {{5, 0, 0, 0x100, 0x100}}, 0x200, 40),
         ImageError::BadHeader},
        {"ELF program headers past the end", BuildElf(true, {{5, 0, 0, 0x70, 0x70}}, 0x70),
         ImageError::Truncated},
        {"ELF with 0xFFF0 segments", BuildElf(false, {{5, 0, 0, 0x80, 0x80}}, 0x200, 0, 0xFFF0),
         ImageError::BadCount},
        {"ELF segment past the end", BuildElf(true, {{5, 0x100, 0x1000, 0x1000, 0x1000}}, 0x200),
         ImageError::SectionOutsideFile},
        {"ELF segment with more file bytes than memory",
         BuildElf(true, {{5, 0, 0x1000, 0x100, 0x80}}, 0x200), ImageError::BadHeader},
        {"ELF segments sharing addresses",
         BuildElf(true, {{5, 0, 0x1000, 0x100, 0x100}, {6, 0x100, 0x1080, 0x80, 0x80}}, 0x200),
         ImageError::SectionsOverlap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLoaded loaded;
        Load(c.bytes, loaded);
        EXPECT_EQ(loaded.failure.error, c.error) << loaded.failure.Message();
        EXPECT_FALSE(loaded.failure.Message().empty());
        EXPECT_EQ(loaded.image.Format(), ImageFormat::Raw);
    }
}

TEST(ExecutableImageTest, RelocationsCoverTheirFields) {
    // One block for page 0x1000: a DIR64 at +0x10, a HIGHLOW at +0x20, one padding entry.
    std::string pe = BuildPe(true,
                             {{".text", 0x200, 0x1000, 0x200, 0x200, CODE},
                              {".reloc", 0x10, 0x2000, 0x200, 0x400, DATA}},
                             0x600, 0x2000, 0x10);
    Put(pe, 0x400, 0x1000, 4);
    Put(pe, 0x404, 0x10, 4);
    Put(pe, 0x408, 0xA010, 2);
    Put(pe, 0x40A, 0x3020, 2);
    Put(pe, 0x40C, 0x0000, 2);
    CLoaded loaded;
    Load(pe, loaded);
    ASSERT_FALSE(loaded.failure) << loaded.failure.Message();
    const CExecutableImage& image = loaded.image;
    struct Case {
        uint64_t offset, length;
        bool relocated;
    } cases[] = {{0x210, 1, true}, {0x217, 1, true},  {0x218, 8, false},   {0x20A, 7, true},
                 {0x220, 4, true}, {0x224, 4, false}, {0x200, 0x10, false}};
    for (const Case& c : cases)
        EXPECT_EQ(image.IsRelocated(c.offset, c.length), c.relocated) << std::hex << c.offset;
}

// Every prefix of a real program either parses into sections inside the prefix or
// fails; none is read past.
void ExpectTruncationsSafe(const std::string& bytes) {
    for (size_t size = 0; size < bytes.size(); size += size < 0x1000 ? 7 : 0x1FF) {
        CLoaded loaded;
        Load(bytes.substr(0, size), loaded);
        for (const CImageSection& section : loaded.image.Mappings())
            ASSERT_LE(section.fileOffset + section.fileSize, size);
    }
}

struct CFixture {
    const char* file;
    const char* dataSection;
    const char* bssSection;
};

class ExecutableImageFixtureTest : public ::testing::TestWithParam<CFixture> {};

// The image agrees with the compiler's symbol table: the marker string is found in the
// file where its VA leads, .bss has no file bytes, and main is code.
TEST_P(ExecutableImageFixtureTest, AgreesWithTheSymbolTable) {
    const CFixture& fixture = GetParam();
    const std::string path = FixturePath(fixture.file);
    if (IsPeFixture(fixture.file) && !WIB2_HAVE_PE_FIXTURES)
        GTEST_SKIP() << "x86_64-w64-mingw32-gcc is not installed";
    const std::string bytes = ReadWholeFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    std::map<std::string, uint64_t> symbols = ReadSymbols(path);
    ASSERT_TRUE(symbols.count("wib2_marker") && symbols.count("wib2_bss") && symbols.count("main"));

    CLoaded loaded;
    Load(bytes, loaded);
    ASSERT_FALSE(loaded.failure) << loaded.failure.Message();
    const CExecutableImage& image = loaded.image;
    EXPECT_EQ(image.Machine(), ImageMachine::X86_64);

    const size_t markerOffset = bytes.find("WIB2-FIXTURE-MARKER-7f3a");
    ASSERT_NE(markerOffset, std::string::npos);
    CFileLookup marker = image.VaToOffset(symbols["wib2_marker"]);
    EXPECT_EQ(marker.place, AddressPlace::InFile);
    EXPECT_EQ(marker.offset, markerOffset);
    EXPECT_EQ(image.OffsetToVa(markerOffset), symbols["wib2_marker"]);
    ASSERT_NE(image.SectionAtOffset(markerOffset), nullptr);
    EXPECT_EQ(image.SectionAtOffset(markerOffset)->name, fixture.dataSection);
    EXPECT_FALSE(image.IsCodeOffset(markerOffset));

    CFileLookup bss = image.VaToOffset(symbols["wib2_bss"] + 100);
    EXPECT_EQ(bss.place, AddressPlace::NoFileBytes);
    ASSERT_NE(bss.section, nullptr);
    EXPECT_EQ(bss.section->name, fixture.bssSection);

    CFileLookup main = image.VaToOffset(symbols["main"]);
    ASSERT_EQ(main.place, AddressPlace::InFile);
    EXPECT_TRUE(image.IsCodeOffset(main.offset));
    EXPECT_EQ(image.SectionAtOffset(main.offset)->name, ".text");

    // The pointer table is rewritten by the loader of a PE file that can move.
    CFileLookup names = image.VaToOffset(symbols["wib2_names"]);
    ASSERT_EQ(names.place, AddressPlace::InFile);
    if (image.Format() == ImageFormat::Pe) {
        EXPECT_TRUE(image.IsRelocated(names.offset, 8));
        EXPECT_FALSE(image.IsRelocated(markerOffset, 16));
    }
    ExpectTruncationsSafe(bytes);
}

INSTANTIATE_TEST_SUITE_P(Programs, ExecutableImageFixtureTest,
                         ::testing::Values(CFixture{"sigprog_v1.elf", ".rodata", ".bss"},
                                           CFixture{"sigprog_v1_nopie.elf", ".rodata", ".bss"},
                                           CFixture{"sigprog_v1.exe", ".rdata", ".bss"}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(AddressTest, ParsesTheThreeForms) {
    struct Case {
        const char* text;
        bool ok;
        AddressKind kind;
        uint64_t value;
    } cases[] = {
        {"0x1234", true, AddressKind::FileOffset, 0x1234},
        {"4660", true, AddressKind::FileOffset, 4660},
        {"rva:0x1000", true, AddressKind::Rva, 0x1000},
        {"RVA:0X1000", true, AddressKind::Rva, 0x1000},
        {"va:0x140001234", true, AddressKind::Va, 0x140001234},
        {"0xFFFFFFFFFFFFFFFF", true, AddressKind::FileOffset, UINT64_MAX},
        {"0x10000000000000000", false, AddressKind::FileOffset, 0},
        {"", false, AddressKind::FileOffset, 0},
        {"0x", false, AddressKind::FileOffset, 0},
        {"rva:", false, AddressKind::FileOffset, 0},
        {"0x12G", false, AddressKind::FileOffset, 0},
        {"12ab", false, AddressKind::FileOffset, 0},
        {"va:-1", false, AddressKind::FileOffset, 0},
        {"offset:0x10", false, AddressKind::FileOffset, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<CAddress> address = ParseAddress(c.text);
        ASSERT_EQ(address.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(address->kind, c.kind);
            EXPECT_EQ(address->value, c.value);
        }
    }
}

TEST(AddressTest, ResolvesToFileOffsetsOrSaysWhyNot) {
    CLoaded pe;
    Load(
        BuildPe(true,
                {{".text", 0x200, 0x1000, 0x200, 0x200, CODE}, {".bss", 0x100, 0x2000, 0, 0, DATA}},
                0x400),
        pe);
    ASSERT_FALSE(pe.failure);
    CLoaded raw;
    Load(std::string(0x400, 'x'), raw);
    struct Case {
        const CLoaded& file;
        CAddress address;
        AddressError error;
        uint64_t offset;
    } cases[] = {
        {pe, {AddressKind::FileOffset, 0x3FF}, AddressError::None, 0x3FF},
        {pe, {AddressKind::FileOffset, 0x400}, AddressError::OutsideFile, 0},
        {pe, {AddressKind::Rva, 0x1004}, AddressError::None, 0x204},
        {pe, {AddressKind::Va, 0x140001004}, AddressError::None, 0x204},
        {pe, {AddressKind::Rva, 0x2004}, AddressError::NoFileBytes, 0},
        {pe, {AddressKind::Va, 0x140008000}, AddressError::Unmapped, 0},
        {raw, {AddressKind::FileOffset, 0x10}, AddressError::None, 0x10},
        {raw, {AddressKind::Rva, 0x10}, AddressError::NotAnImage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatAddress(c.address));
        CResolvedAddress resolved = ResolveAddress(c.address, c.file.image);
        EXPECT_EQ(resolved.error, c.error);
        if (c.error == AddressError::None)
            EXPECT_EQ(resolved.offset, c.offset);
        else
            EXPECT_FALSE(AddressErrorMessage(resolved.error, c.address, resolved.section).empty());
    }
    EXPECT_EQ(ResolveAddress({AddressKind::Rva, 0x2004}, pe.image).section, ".bss");
}

} // namespace
