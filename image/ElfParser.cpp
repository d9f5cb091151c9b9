/*
 * Reads an ELF header and its tables into a CImageLayout: loadable segments become mappings,
 * allocated sections become sections. The identification bytes choose the field table and the byte
 * order for all later reads. A table must pass CheckTable before its entries are read, because the
 * loops dereference the fields without testing them. Segments come first, since the first loadable
 * one gives the image base that turns section addresses into RVAs. A failure can leave the layout
 * partly filled.
 */
#include "image/internal/ElfParser.h"
#include "image/ExecutableImage.h"

#include "image/SectionName.h"
#include "image/internal/HeaderReader.h"
#include "image/internal/SectionChecks.h"
#include "platform/HexText.h"
#include "platform/InputLimits.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

constexpr uint64_t EM_386 = 3;
constexpr uint64_t EM_X86_64 = 62;
constexpr uint64_t ET_REL = 1;
constexpr uint64_t PT_LOAD = 1;
constexpr uint64_t PF_X = 1;
constexpr uint64_t PF_W = 2;
constexpr uint64_t SHT_NOBITS = 8;
constexpr uint64_t SHF_WRITE = 1;
constexpr uint64_t SHF_ALLOC = 2;
constexpr uint64_t SHF_EXECINSTR = 4;
constexpr uint64_t SHF_TLS = 0x400;
// This and SHN_XINDEX are escape values: the real number did not fit the 16-bit header field and
// stands in section header 0.
constexpr uint64_t PN_XNUM = 0xFFFF;
constexpr uint64_t SHN_XINDEX = 0xFFFF;

// Field offsets of the two classes.
struct CElfFields {
    unsigned word; // size of an address or offset
    uint64_t phoff, shoff, phentsize, phnum, shentsize, shnum, shstrndx;
    uint64_t phdrSize, pType, pFlags, pOffset, pVaddr, pFilesz, pMemsz, pAlign;
    uint64_t shdrSize, shName, shType, shFlags, shAddr, shOffset, shSize, shLink, shInfo;
};

// The values are positional and must follow the member order of CElfFields. The classes differ in
// more than width: the segment flags stand at 24 here but at 4 in ELF64.
constexpr CElfFields ELF32 = {4,  28, 32, 42, 44, 46, 48, 50, 32, 0,  24, 4, 8,
                              16, 20, 28, 40, 0,  4,  8,  12, 16, 20, 24, 28};
constexpr CElfFields ELF64 = {8,  32, 40, 54, 56, 58, 60, 62, 56, 0,  4,  8, 16,
                              32, 40, 48, 64, 0,  4,  8,  16, 24, 32, 40, 44};

// Reads fields at the width of the file's class. It keeps references, so the header reader and the
// field table must outlive it.
class CElfReader {
public:
    CElfReader(const CHeaderReader& in, const CElfFields& f) : m_in(in), m_f(f) {}

    std::optional<uint64_t> Word(uint64_t offset) const { return m_in.Unsigned(offset, m_f.word); }
    std::optional<uint64_t> Half(uint64_t offset) const { return m_in.U16(offset); }
    std::optional<uint64_t> Quarter(uint64_t offset) const { return m_in.U32(offset); }
    // Section header fields that are 4 bytes in both classes.
    std::optional<uint64_t> ShField(uint64_t header, uint64_t field) const {
        // These four fields grow with the class; name, type, link and info stay 4 bytes. They are
        // told apart by offset, so the field must come from the same table as m_f.
        const bool word = field == m_f.shFlags || field == m_f.shAddr || field == m_f.shOffset ||
                          field == m_f.shSize;
        return word ? Word(header + field) : Quarter(header + field);
    }

private:
    const CHeaderReader& m_in;
    const CElfFields& m_f;
};

// Checks that a table of count entries of size bytes from offset lies inside the file.
CImageResult CheckTable(const char* what, uint64_t offset, uint64_t count, uint64_t size,
                        uint64_t fileSize, uint64_t maxCount) {
    // An empty table passes whatever its offset, which need not mean anything then.
    if (count == 0)
        return {};
    // Dividing bounds the count first, so count * size below cannot overflow. With a file of 1000
    // bytes and entries of 64, 15 entries pass here, but from offset 100 their 960 bytes exceed
    // the 900 left and the table is truncated.
    if (count > fileSize / size || count > maxCount)
        return ImageFailure(ImageError::BadCount, std::to_string(count) + " " + what);
    if (offset > fileSize || count * size > fileSize - offset)
        return ImageFailure(ImageError::Truncated, std::string(what) + " at " + Hex(offset));
    return {};
}

} // namespace

// A source shorter than four bytes fails the read and is simply not ELF.
bool LooksLikeElf(const CByteSource& source) {
    unsigned char magic[4];
    return source.Read(0, magic, 4) && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' &&
           magic[3] == 'F';
}

CImageResult ParseElf(const CByteSource& source, CImageLayout& layout, bool mapped) {
    // These bytes are laid out alike in both classes and byte orders, so they can be read raw
    // before a reader exists. The magic among them is not tested again here.
    unsigned char ident[16];
    if (!source.Read(0, ident, sizeof ident))
        return ImageFailure(ImageError::Truncated, "ELF identification");
    if (ident[4] != 1 && ident[4] != 2)
        return ImageFailure(ImageError::BadHeader, "ELF class " + std::to_string(ident[4]));
    if (ident[5] != 1 && ident[5] != 2)
        return ImageFailure(ImageError::BadHeader, "ELF byte order " + std::to_string(ident[5]));
    const bool is64 = ident[4] == 2;
    const CElfFields& f = is64 ? ELF64 : ELF32;
    CHeaderReader in(source, ident[5] == 2);
    CElfReader elf(in, f);
    const uint64_t fileSize = source.Size();

    std::optional<uint64_t> machine = elf.Half(18);
    std::optional<uint64_t> phoff = elf.Word(f.phoff);
    std::optional<uint64_t> shoff = elf.Word(f.shoff);
    std::optional<uint64_t> phentsize = elf.Half(f.phentsize);
    std::optional<uint64_t> phnum = elf.Half(f.phnum);
    std::optional<uint64_t> shentsize = elf.Half(f.shentsize);
    std::optional<uint64_t> shnum = elf.Half(f.shnum);
    std::optional<uint64_t> shstrndx = elf.Half(f.shstrndx);
    if (!machine || !phoff || !shoff || !phentsize || !phnum || !shentsize || !shnum || !shstrndx)
        return ImageFailure(ImageError::Truncated, "ELF header");
    // No loader maps the section headers: a memory dump holds none to read.
    if (mapped) {
        // With both at zero, the lookup in section header 0 and the section loop are skipped, and
        // the sections are taken from the segments at the end.
        shoff = 0;
        shnum = 0;
    }

    // Counts too large for the header stand in the first section header.
    if (*shoff != 0 && (*shnum == 0 || *phnum == PN_XNUM || *shstrndx == SHN_XINDEX)) {
        // Checked before the read, because the field offsets used on that header hold only for the
        // expected entry size.
        if (*shentsize != f.shdrSize)
            return ImageFailure(ImageError::BadHeader, "section header size " + Hex(*shentsize));
        std::optional<uint64_t> size = elf.ShField(*shoff, f.shSize);
        std::optional<uint64_t> link = elf.ShField(*shoff, f.shLink);
        std::optional<uint64_t> info = elf.ShField(*shoff, f.shInfo);
        if (!size || !link || !info)
            return ImageFailure(ImageError::Truncated, "section headers at " + Hex(*shoff));
        // Each value is replaced only where the header holds its escape. A phnum of 0xFFFF with
        // 70000 in the info field becomes 70000, and the table check below then judges that
        // number.
        if (*shnum == 0)
            shnum = size;
        if (*phnum == PN_XNUM)
            phnum = info;
        if (*shstrndx == SHN_XINDEX)
            shstrndx = link;
    }
    // The entry size matters only when there are entries, so a file without the table may hold any
    // value there.
    if (*phnum > 0 && *phentsize != f.phdrSize)
        return ImageFailure(ImageError::BadHeader, "program header size " + Hex(*phentsize));
    if (*shnum > 0 && *shentsize != f.shdrSize)
        return ImageFailure(ImageError::BadHeader, "section header size " + Hex(*shentsize));
    // Section headers only name what the segments map; stripped files may have none,
    // and those of an object file, which nothing maps yet, hold no addresses.
    const bool object = *elf.Half(16) == ET_REL;
    // The limit is a number of bytes, divided here so that both classes may fill the same room.
    if (CImageResult table = CheckTable("program headers", *phoff, *phnum, f.phdrSize, fileSize,
                                        MAX_ELF_PROGRAM_HEADER_BYTES / f.phdrSize);
        !table)
        return table;
    // An object file's sections are dropped below, so their number is bounded by the file size
    // alone; a table that does not fit the file still fails.
    if (CImageResult table = CheckTable("section headers", *shoff, *shnum, f.shdrSize, fileSize,
                                        object ? UINT64_MAX : MAX_ELF_SECTION_HEADERS);
        !table)
        return table;
    if (object)
        shnum = 0;

    layout.format = ImageFormat::Elf;
    layout.machineCode = static_cast<unsigned>(*machine);
    // An unknown machine is not an error; its raw code stays in machineCode.
    layout.machine = *machine == EM_386      ? ImageMachine::X86
                     : *machine == EM_X86_64 ? ImageMachine::X86_64
                                             : ImageMachine::Unknown;
    layout.is64 = is64;
    layout.bigEndian = ident[5] == 2;

    // Loadable segments map the file; the first one gives the image base.
    std::optional<uint64_t> base;
    for (uint64_t i = 0; i < *phnum; ++i) {
        const uint64_t at = *phoff + i * f.phdrSize;
        if (*elf.Quarter(at + f.pType) != PT_LOAD)
            continue;
        CImageSection segment;
        // Numbered among the loadable segments, not the program headers: if headers 2 and 3 are
        // the first loadable ones, they are LOAD0 and LOAD1, while headerIndex keeps 2 and 3.
        segment.name = "LOAD" + std::to_string(layout.mappings.size());
        const uint64_t flags = *elf.Quarter(at + f.pFlags);
        const uint64_t vaddr = *elf.Word(at + f.pVaddr);
        const uint64_t align = *elf.Word(at + f.pAlign);
        segment.fileOffset = *elf.Word(at + f.pOffset);
        segment.fileSize = *elf.Word(at + f.pFilesz);
        segment.virtualSize = *elf.Word(at + f.pMemsz);
        segment.rva = vaddr; // made relative once the base is known
        segment.executable = (flags & PF_X) != 0;
        segment.writable = (flags & PF_W) != 0;
        segment.headerIndex = static_cast<unsigned>(i);
        // Only the first loadable segment sets the base; later ones are measured against it.
        if (!base)
            base = ElfImageBase(vaddr, align);
        // Loaders want the segments in ascending order: one below the first has no RVA.
        if (vaddr < *base)
            return ImageFailure(ImageError::BadHeader,
                                "segment " + segment.name + " at " + Hex(vaddr) +
                                    " lies below the image base " + Hex(*base));
        layout.mappings.push_back(segment);
    }
    // Without a loadable segment the base is 0, and section addresses serve as RVAs unchanged.
    layout.imageBase = base.value_or(0);
    for (CImageSection& segment : layout.mappings) {
        // Cannot wrap, as the loop above refused addresses below the base. An address of 0x401000
        // with base 0x400000 gives RVA 0x1000.
        segment.rva -= layout.imageBase;
        layout.imageSize = std::max(layout.imageSize, segment.rva + segment.virtualSize);
        // Placing by RVA must wait for the subtraction above, and comes before CheckSections so
        // that the final places are checked.
        if (mapped)
            PlaceAtRva(segment, fileSize);
    }
    if (CImageResult checked = CheckSections(layout.mappings, fileSize, false); !checked)
        return checked;

    // If there are no sections, or the index of the name table is out of range, the size stays 0
    // and the sections go unnamed instead of failing the parse.
    uint64_t names = 0, namesSize = 0;
    if (*shnum > 0 && *shstrndx < *shnum) {
        const uint64_t at = *shoff + *shstrndx * f.shdrSize;
        names = *elf.ShField(at, f.shOffset);
        namesSize = *elf.ShField(at, f.shSize);
        // A NOBITS section has no bytes in the file to hold names. The start is tested before the
        // subtraction, which would wrap otherwise; the name reads below rely on this range.
        if (*elf.ShField(at, f.shType) == SHT_NOBITS || names > fileSize ||
            namesSize > fileSize - names)
            return ImageFailure(ImageError::SectionOutsideFile,
                                "section name table at " + Hex(names));
        if (namesSize > MAX_ELF_SECTION_NAME_TABLE)
            return ImageFailure(ImageError::BadCount,
                                "section name table of " + Hex(namesSize) + " bytes");
    }
    // Entry 0 needs no special case: the null section carries no SHF_ALLOC, so it is skipped like
    // debug sections.
    for (uint64_t i = 0; i < *shnum; ++i) {
        const uint64_t at = *shoff + i * f.shdrSize;
        const uint64_t flags = *elf.ShField(at, f.shFlags);
        const uint64_t type = *elf.ShField(at, f.shType);
        // Thread-local .tbss takes no room in the image, though its address says so.
        if (!(flags & SHF_ALLOC) || ((flags & SHF_TLS) && type == SHT_NOBITS))
            continue;
        CImageSection section;
        const uint64_t name = *elf.ShField(at, f.shName);
        // A name offset beyond the table leaves the name empty and keeps the section.
        if (name < namesSize) {
            char text[MAX_ELF_SECTION_NAME] = {};
            // Stops at the end of the name table: at offset 95 of a 100-byte table, at most 5
            // bytes are read. A name with no NUL within the length is cut there.
            const size_t length =
                static_cast<size_t>(std::min<uint64_t>(sizeof text, namesSize - name));
            source.Read(names + name, text, length);
            section.name.assign(text, std::find(text, text + length, '\0'));
        }
        const uint64_t addr = *elf.ShField(at, f.shAddr);
        // Keeps the subtraction below from wrapping to a huge RVA.
        if (addr < layout.imageBase)
            return ImageFailure(ImageError::BadHeader,
                                "section " + PrintableSectionName(section.name) + " at " +
                                    Hex(addr) + " lies below the image base " +
                                    Hex(layout.imageBase));
        section.rva = addr - layout.imageBase;
        section.virtualSize = *elf.ShField(at, f.shSize);
        section.fileOffset = *elf.ShField(at, f.shOffset);
        // A NOBITS section such as .bss takes memory but no file bytes: a size of 0x200 gives
        // virtualSize 0x200 and fileSize 0.
        section.fileSize = type == SHT_NOBITS ? 0 : section.virtualSize;
        section.executable = (flags & SHF_EXECINSTR) != 0;
        section.writable = (flags & SHF_WRITE) != 0;
        section.headerIndex = static_cast<unsigned>(i);
        layout.sections.push_back(section);
    }
    if (CImageResult checked = CheckSections(layout.sections, fileSize, false); !checked)
        return checked;
    // Stripped files and memory dumps end up here: the segments stand in as sections under their
    // LOAD names, and the mappings stay as they are.
    if (layout.sections.empty())
        layout.sections = layout.mappings;
    return {};
}
