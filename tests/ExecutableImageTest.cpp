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

// One parsed file: the bytes, the image made from them and the outcome of the parse. The bytes
// live as long as the image.
struct CLoaded {
    std::string bytes;
    CExecutableImage image;
    CImageResult parsed;
};

// Copies the bytes first and parses the copy, so a caller may pass a temporary. The source is a
// local that ends with this call, so lookups made on the image later must do without it. The
// outcome is stored, not asserted, because many tests expect a failure.
void Load(const std::string& bytes, CLoaded& loaded) {
    loaded.bytes = bytes;
    CMemoryByteSource source(reinterpret_cast<const unsigned char*>(loaded.bytes.data()),
                             loaded.bytes.size());
    loaded.parsed = loaded.image.Parse(source);
}

// Patches a field of a built image in place, low byte first.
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
        ASSERT_TRUE(loaded.parsed) << loaded.parsed.Error().detail;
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

// Files without a recognizable header are no error: the parse succeeds, the format is Raw, and no
// offset has an RVA. "MZ" alone and three of the four ELF magic bytes are too little to make a PE
// or ELF file.
TEST(ExecutableImageTest, OtherFilesAreRawAndMapNothing) {
    // The ELF magic is split into two literals because a hex escape takes all hex digits that
    // follow, and the 'E' would become part of "\x7F".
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
        EXPECT_EQ(loaded.parsed.Error().error, c.error) << loaded.parsed.Error().detail;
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
    ASSERT_TRUE(loaded.parsed) << loaded.parsed.Error().detail;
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
    // Cuts come every 7 bytes in the first 0x1000, where the headers at the start are, and every
    // 0x1FF after that to keep the number of parses down. Both steps are odd, so the cuts move
    // through all alignments and also fall inside fields.
    for (size_t size = 0; size < bytes.size(); size += size < 0x1000 ? 7 : 0x1FF) {
        CLoaded loaded;
        Load(bytes.substr(0, size), loaded);
        // The outcome of the parse is deliberately left open. What must hold either way is that a
        // mapping the image offers ends within the prefix.
        for (const CImageSection& section : loaded.image.Mappings())
            ASSERT_LE(section.fileOffset + section.fileSize, size);
    }
}

// A program built for the test, with the names of the sections that must hold its marker string
// and its zero-filled data. The names differ by format: .rodata in ELF, .rdata in PE.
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
    ASSERT_TRUE(loaded.parsed) << loaded.parsed.Error().detail;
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
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "sigprog_v1.elf" becomes "sigprog_v1_elf". The
                             // results must stay distinct, because duplicate test names are
                             // refused.
                             std::string name = info.param.file;
                             // The cast in the check below is needed because isalnum is undefined
                             // for negative values, which a plain char can have.
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A number without a prefix is a file offset, decimal unless it starts with 0x; "rva:" and "va:"
// select the other kinds, in either case of letters. The whole text must be used up, so "12ab"
// fails and does not give 12. The largest value is 2^64 - 1; a 1 with sixteen hex zeros is one
// more and is refused, not wrapped.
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
        // A refused text has no address to look at. The kind and value in its row are only
        // fillers.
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
    ASSERT_TRUE(bss.Error().section);
    EXPECT_EQ(bss.Error().section->name, ".bss");
}

} // namespace

namespace {

// An empty section shares no address with any other, whichever way the two sort.
TEST(ExecutableImageTest, EmptySectionsOverlapNothing) {
    const CPeSection text = {".text", 0x200, 0x1000, 0x200, 0x200, CODE};
    const CPeSection emptyAtText = {".empty", 0, 0x1000, 0, 0, DATA};
    const CPeSection emptyInsideText = {".empty", 0, 0x1100, 0, 0, DATA};
    const CElfSegment segment = {5, 0, 0x400000, 0x400, 0x400};
    const CElfSection elfText = {".text", 1, ELF_ALLOC_CODE, 0x400100, 0x100, 0x100};
    const CElfSection elfEmpty = {".empty", 1, ELF_ALLOC_DATA, 0x400100, 0x100, 0};
    struct Case {
        const char* what;
        std::string bytes;
        uint64_t textRva, textOffset;
    } cases[] = {
        {"PE, empty first", BuildPe(true, {emptyAtText, text}, 0x400), 0x1000, 0x200},
        {"PE, empty after", BuildPe(true, {text, emptyAtText}, 0x400), 0x1000, 0x200},
        {"PE, empty inside", BuildPe(true, {text, emptyInsideText}, 0x400), 0x1000, 0x200},
        {"ELF, empty first", BuildElf(true, {segment}, 0x400, 0, -1, {elfEmpty, elfText}), 0x100,
         0x100},
        {"ELF, empty after", BuildElf(true, {segment}, 0x400, 0, -1, {elfText, elfEmpty}), 0x100,
         0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLoaded loaded;
        Load(c.bytes, loaded);
        ASSERT_TRUE(loaded.parsed) << loaded.parsed.Error().detail;
        ASSERT_NE(loaded.image.SectionAtRva(c.textRva), nullptr);
        EXPECT_EQ(loaded.image.SectionAtRva(c.textRva)->name, ".text");
        ASSERT_NE(loaded.image.SectionAtOffset(c.textOffset), nullptr);
        EXPECT_EQ(loaded.image.SectionAtOffset(c.textOffset)->name, ".text");
    }
    // An empty section between two that do overlap hides nothing.
    CLoaded hidden;
    Load(
        BuildPe(true, {text, emptyInsideText, {".data", 0x200, 0x1180, 0x200, 0x400, DATA}}, 0x600),
        hidden);
    ASSERT_FALSE(hidden.parsed);
    EXPECT_EQ(hidden.parsed.Error().error, ImageError::SectionsOverlap);
}

// The PE headers map file offset = RVA, and belong to no section.
TEST(ExecutableImageTest, PeHeadersAreARangeOfTheirOwn) {
    CLoaded loaded;
    Load(BuildPe(true, {{".text", 0x200, 0x1000, 0x200, 0x200, CODE}}, 0x400), loaded);
    ASSERT_TRUE(loaded.parsed);
    const CExecutableImage& image = loaded.image;
    // 0x3C is the field that holds the offset of the PE signature, well inside the headers.
    EXPECT_EQ(image.OffsetToRva(0x3C), 0x3Cu);
    EXPECT_EQ(image.RvaToOffset(0x3C)->offset, 0x3Cu);
    // The headers do appear as a mapping, marked by peHeaders, while the section lookup at the end
    // gives null. A caller that wants a section name must therefore expect null even for an offset
    // that maps.
    ASSERT_NE(image.MappingAtRva(0x3C), nullptr);
    EXPECT_TRUE(image.MappingAtRva(0x3C)->peHeaders);
    EXPECT_FALSE(image.MappingAtRva(0x1000)->peHeaders);
    EXPECT_EQ(image.SectionAtOffset(0x3C), nullptr);
}

// Every table of the ELF headers has a bound that real files keep: the Linux loader's
// for program headers, one for section headers of linked images.
TEST(ExecutableImageTest, ElfTablesAreBounded) {
    // The bound is on the size of the table, 65536 bytes. ELF32 entries take 32 bytes, and 2048 of
    // them fill it exactly. ELF64 entries take 56: 1170 make 65520 bytes, 1171 make 65576.
    struct Case {
        const char* what;
        bool is64;
        int count;
        bool accepted;
    } cases[] = {
        {"ELF32 at the loader's bound", false, 2048, true},
        {"ELF32 past it", false, 2049, false},
        {"ELF64 at the loader's bound", true, 1170, true},
        {"ELF64 past it", true, 1171, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Program headers of type 0 (unused), in a file that holds them all.
        CLoaded loaded;
        // The file is sized to hold the whole table after the header, so a refusal can come only
        // from the count and not from a truncated file.
        Load(BuildElf(c.is64, {}, 64 + c.count * (c.is64 ? 56 : 32), 0, c.count), loaded);
        EXPECT_EQ(loaded.parsed.HasValue(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(loaded.parsed.Error().error, ImageError::BadCount);
        }
    }
    // More section headers than the header can count, through the first one's size.
    std::string many = BuildElf(false, {}, 0x100);
    // One more than the bound. When e_shnum is 0, ELF keeps the real count in the sh_size of the
    // first section header, which is at offset 20 of a 32-bit one. This way the count can exceed
    // what the 16-bit field holds.
    const uint64_t count = MAX_ELF_SECTION_HEADERS + 1;
    Put(many, 32, 0x100, 4); // e_shoff
    Put(many, 46, 40, 2);    // e_shentsize
    Put(many, 48, 0, 2);     // e_shnum: see the first header
    // Makes room for all the headers it claims, 40 bytes each, so that the count is the only thing
    // wrong. It must come before the next write, which lies at the old end of the file.
    many.resize(0x100 + count * 40, '\0');
    Put(many, 0x100 + 20, count, 4);
    CLoaded loaded;
    Load(many, loaded);
    ASSERT_FALSE(loaded.parsed);
    EXPECT_EQ(loaded.parsed.Error().error, ImageError::BadCount);
}

// Many segments: every lookup finds its own, both ways.
TEST(ExecutableImageTest, ManySegmentsMapBothWays) {
    std::vector<CElfSegment> segments;
    const uint64_t first = 0x10000;
    for (uint64_t i = 0; i < 2000; ++i)
        segments.push_back({i % 2 ? 6u : 5u, first + i * 0x10, 0x1000000 + i * 0x1000, 0x10, 0x20});
    CLoaded loaded;
    Load(BuildElf(false, segments, first + 2000 * 0x10), loaded);
    ASSERT_TRUE(loaded.parsed) << loaded.parsed.Error().detail;
    const CExecutableImage& image = loaded.image;
    for (uint64_t i = 0; i < 2000; ++i) {
        SCOPED_TRACE(i);
        const uint64_t offset = first + i * 0x10 + 3;
        ASSERT_EQ(image.OffsetToVa(offset), 0x1000000 + i * 0x1000 + 3);
        ASSERT_EQ(image.VaToOffset(0x1000000 + i * 0x1000 + 3)->offset, offset);
        ASSERT_EQ(image.VaToOffset(0x1000000 + i * 0x1000 + 0x18).Error().error,
                  AddressError::NoFileBytes);
        ASSERT_EQ(image.VaToOffset(0x1000000 + i * 0x1000 + 0x20).Error().error,
                  AddressError::Unmapped);
        ASSERT_EQ(image.IsCodeOffset(offset), i % 2 == 0);
    }
    EXPECT_FALSE(image.OffsetToRva(first - 1));
}

// No VA wraps past 2^64: an image that would reach there is refused.
TEST(ExecutableImageTest, ImagesEndBelowTwoToTheSixtyFour) {
    const std::vector<CPeSection> text = {{".text", 0x200, 0x1000, 0x200, 0x200, CODE}};
    // Headers that end past 2^64 where SizeOfImage does not.
    std::string headersPastTop = BuildPe(true, {}, 0x400, 0, 0, -1, 0xFFFFFFFFFFFFFF00);
    // Sets SizeOfImage, at 56 in the optional header. The base 0xFFFFFFFFFFFFFF00 plus 0x100 is
    // exactly 2^64, so by this field alone the image would still fit.
    Put(headersPastTop, 0x58 + 56, 0x100, 4);
    // The base 0xFFFFFFFFFFFF0000 leaves 0x10000 bytes below 2^64, and 0xFFFFFFFFFFFF1000 leaves
    // only 0xF000. The ELF segment has few file bytes, but its 0x2000 bytes of memory would run
    // from 0xFFFFFFFFFFFFF000 around to 0x1000, so the memory size is what counts.
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"PE ending at 2^64", BuildPe(true, text, 0x400, 0, 0, -1, 0xFFFFFFFFFFFF0000), true},
        {"PE ending past 2^64", BuildPe(true, text, 0x400, 0, 0, -1, 0xFFFFFFFFFFFF1000), false},
        {"PE headers ending past 2^64", headersPastTop, false},
        {"ELF ending past 2^64", BuildElf(true, {{5, 0, 0xFFFFFFFFFFFFF000, 0x100, 0x2000}}, 0x200),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLoaded loaded;
        Load(c.bytes, loaded);
        ASSERT_EQ(loaded.parsed.HasValue(), c.accepted);
        // 0x3FF is the last file byte of .text: 0x1FF past its start, hence RVA 0x11FF on top of
        // the base.
        if (c.accepted)
            EXPECT_EQ(loaded.image.OffsetToVa(0x3FF), 0xFFFFFFFFFFFF11FFu);
        else
            EXPECT_EQ(loaded.parsed.Error().error, ImageError::BadHeader);
    }
}

// A memory dump holds every section at its RVA, whatever its raw offset says (here one
// past the end of the dump, which the file on disk would refuse), .bss included; bytes
// past the dump's end are none, and a base given replaces the headers' own.
TEST(ExecutableImageTest, MemoryDumpsMapOffsetsToTheSameRvas) {
    const std::string dump = BuildPe(true,
                                     {{".text", 0x300, 0x1000, 0x400, 0x5000, CODE},
                                      {".bss", 0x800, 0x2000, 0, 0, DATA},
                                      {".data", 0x200, 0x3000, 0x200, 0x400, DATA}},
                                     0x3100);
    CLoaded onDisk;
    Load(dump, onDisk);
    EXPECT_FALSE(onDisk.parsed);

    CMemoryByteSource source(reinterpret_cast<const unsigned char*>(dump.data()), dump.size());
    CExecutableImage image;
    ASSERT_TRUE(image.Parse(source, CImageReading{true, 0x7FF600000000}));
    EXPECT_TRUE(image.IsMemoryDump());
    EXPECT_EQ(image.ImageBase(), 0x7FF600000000u);
    for (const uint64_t rva : {0x40u, 0x1010u, 0x2010u, 0x30FFu}) {
        CAddressResult at = image.RvaToOffset(rva);
        ASSERT_TRUE(at) << rva;
        EXPECT_EQ(at->offset, rva);
        EXPECT_EQ(image.OffsetToVa(rva), 0x7FF600000000u + rva);
    }
    EXPECT_EQ(image.SectionAtOffset(0x2010)->name, ".bss");
    EXPECT_TRUE(image.IsCodeOffset(0x1010));
    CAddressResult past = image.RvaToOffset(0x3100);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.Error().error, AddressError::NoFileBytes);
}

TEST(SectionNameTest, PrintsOnlyPrintableAsciiWithinItsWidth) {
    // An unprintable byte becomes a four-character escape. The backslash is escaped too, so that a
    // name cannot imitate an escape.
    struct Case {
        std::string name, printed;
    } cases[] = {
        {".text", ".text"},
        {"", ""},
        {"a\nb[X]", "a\\x0Ab[X]"},
        {"\xFF\xFE", "\\xFF\\xFE"},
        {"back\\slash", "back\\x5Cslash"},
        {std::string("\x00\x7F", 2), "\\x00\\x7F"},
        {std::string(8, '\xFF'), "\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF"},
        {std::string(32, 'a'), std::string(32, 'a')},
        {std::string(33, 'a'), std::string(29, 'a') + "..."},
        {std::string(28, 'a') + "\x01" + "b", std::string(28, 'a') + "..."},
        {std::string(64, '\n'), "\\x0A\\x0A\\x0A\\x0A\\x0A\\x0A\\x0A..."},
    };
    // The limit counts printed characters: eight escaped bytes fill 32 and need no dots. A longer
    // result is cut to 29 characters or fewer plus "...", never inside an escape. After 28 letters
    // an escape no longer fits and is dropped whole, and 64 newlines give 7 escapes and the dots,
    // 31 in all.
    for (const Case& c : cases) {
        const std::string printed = PrintableSectionName(c.name);
        EXPECT_EQ(printed, c.printed);
        EXPECT_LE(printed.size(), MAX_PRINTED_SECTION_NAME);
    }
}

} // namespace
