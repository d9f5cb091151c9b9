// Executable images: PE and ELF headers of real programs built for the test, headers
// built by hand that lie, and the address syntax.
#include "image/ExecutableImage.h"
#include "FixturePrograms.h"
#include "image/Address.h"
#include "image/SectionName.h"
#include "platform/InputLimits.h"
#include "tests/support/ImageBuilder.h"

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
    CImageResult parsed;
};

void Load(const std::string& bytes, CLoaded& loaded) {
    loaded.bytes = bytes;
    CMemoryByteSource source(reinterpret_cast<const unsigned char*>(loaded.bytes.data()),
                             loaded.bytes.size());
    loaded.parsed = loaded.image.Parse(source);
}

void Put(std::string& bytes, size_t at, uint64_t value, unsigned size) {
    PutLittleEndian(bytes, at, value, size);
}

constexpr uint32_t CODE = PE_CODE;
constexpr uint32_t DATA = PE_DATA;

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
        ASSERT_TRUE(loaded.parsed) << loaded.parsed.Error().Message();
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
        CAddressResult back = image.VaToOffset(c.base + codeRva);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->offset, codeOffset);
        EXPECT_TRUE(image.IsCodeOffset(codeOffset));
        const uint64_t dataRva = pe ? 0x3020 : 0x2820;
        EXPECT_EQ(image.RvaToOffset(dataRva)->offset, 0x820u);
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
        EXPECT_EQ(image.RvaToOffset(bssRva).Error().error, AddressError::NoFileBytes);
        EXPECT_EQ(image.RvaToOffset(0x9000).Error().error, AddressError::Unmapped);
        EXPECT_EQ(image.VaToOffset(c.base - 1).Error().error, AddressError::Unmapped);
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
        EXPECT_TRUE(loaded.parsed);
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
        ASSERT_FALSE(loaded.parsed);
        EXPECT_EQ(loaded.parsed.Error().error, c.error) << loaded.parsed.Error().Message();
        EXPECT_FALSE(loaded.parsed.Error().Message().empty());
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
    ASSERT_TRUE(loaded.parsed) << loaded.parsed.Error().Message();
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
    ASSERT_TRUE(loaded.parsed) << loaded.parsed.Error().Message();
    const CExecutableImage& image = loaded.image;
    EXPECT_EQ(image.Machine(), ImageMachine::X86_64);

    const size_t markerOffset = bytes.find("WIB2-FIXTURE-MARKER-7f3a");
    ASSERT_NE(markerOffset, std::string::npos);
    CAddressResult marker = image.VaToOffset(symbols["wib2_marker"]);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->offset, markerOffset);
    EXPECT_EQ(image.OffsetToVa(markerOffset), symbols["wib2_marker"]);
    ASSERT_NE(image.SectionAtOffset(markerOffset), nullptr);
    EXPECT_EQ(image.SectionAtOffset(markerOffset)->name, fixture.dataSection);
    EXPECT_FALSE(image.IsCodeOffset(markerOffset));

    CAddressResult bss = image.VaToOffset(symbols["wib2_bss"] + 100);
    ASSERT_FALSE(bss);
    EXPECT_EQ(bss.Error().error, AddressError::NoFileBytes);
    ASSERT_NE(bss.Error().section, nullptr);
    EXPECT_EQ(bss.Error().section->name, fixture.bssSection);

    CAddressResult main = image.VaToOffset(symbols["main"]);
    ASSERT_TRUE(main);
    EXPECT_TRUE(image.IsCodeOffset(main->offset));
    EXPECT_EQ(image.SectionAtOffset(main->offset)->name, ".text");

    // The pointer table is rewritten by the loader of a PE file that can move.
    CAddressResult names = image.VaToOffset(symbols["wib2_names"]);
    ASSERT_TRUE(names);
    if (image.Format() == ImageFormat::Pe) {
        EXPECT_TRUE(image.IsRelocated(names->offset, 8));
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
    ASSERT_TRUE(pe.parsed);
    CLoaded raw;
    Load(std::string(0x400, 'x'), raw);
    struct Case {
        const CLoaded& file;
        CAddress address;
        std::optional<AddressError> error; // none: resolved to offset
        uint64_t offset;
    } cases[] = {
        {pe, {AddressKind::FileOffset, 0x3FF}, std::nullopt, 0x3FF},
        {pe, {AddressKind::FileOffset, 0x400}, AddressError::OutsideFile, 0},
        {pe, {AddressKind::Rva, 0x1004}, std::nullopt, 0x204},
        {pe, {AddressKind::Va, 0x140001004}, std::nullopt, 0x204},
        {pe, {AddressKind::Rva, 0x2004}, AddressError::NoFileBytes, 0},
        {pe, {AddressKind::Va, 0x140008000}, AddressError::Unmapped, 0},
        {raw, {AddressKind::FileOffset, 0x10}, std::nullopt, 0x10},
        {raw, {AddressKind::Rva, 0x10}, AddressError::NotAnImage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatAddress(c.address));
        CAddressResult resolved = ResolveAddress(c.address, c.file.image);
        ASSERT_EQ(resolved.HasValue(), !c.error);
        if (resolved)
            EXPECT_EQ(resolved->offset, c.offset);
        else
            EXPECT_EQ(resolved.Error().error, *c.error);
    }
    CAddressResult bss = ResolveAddress({AddressKind::Rva, 0x2004}, pe.image);
    ASSERT_FALSE(bss);
    EXPECT_EQ(AddressErrorMessage(bss.Error(), {AddressKind::Rva, 0x2004}),
              "address rva:0x2004 lies in .bss, which has no bytes in the file");
}

} // namespace
