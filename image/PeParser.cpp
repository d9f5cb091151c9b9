#include "image/internal/PeParser.h"

#include "image/RangeIndex.h"
#include "image/internal/HeaderReader.h"
#include "image/internal/SectionChecks.h"
#include "platform/HexText.h"
#include "platform/InputLimits.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

constexpr uint64_t PE_SIGNATURE = 0x00004550; // "PE\0\0"
constexpr uint64_t MAGIC_PE32 = 0x10B;
constexpr uint64_t MAGIC_PE32_PLUS = 0x20B;
constexpr uint64_t MACHINE_I386 = 0x14C;
constexpr uint64_t MACHINE_AMD64 = 0x8664;
constexpr uint64_t SECTION_HEADER_SIZE = 40;
constexpr uint64_t SCN_MEM_EXECUTE = 0x20000000;
constexpr uint64_t SCN_MEM_WRITE = 0x80000000;
constexpr unsigned BASE_RELOCATION_DIRECTORY = 5;

// Checks only the "MZ" mark. The offset it returns may still point past the end of the file, which
// shows when something is read there.
std::optional<uint64_t> NtHeadersOffset(const CHeaderReader& in) {
    std::optional<uint64_t> mz = in.U16(0);
    if (!mz || *mz != 0x5A4D)
        return std::nullopt;
    return in.U32(0x3C);
}

// Both fields stay zero when the file has no such directory, and ReadRelocations takes that as
// nothing to do.
struct CDataDirectory {
    uint64_t rva = 0;
    uint64_t size = 0;
};

// Where each relocated field lies in the file, merged into disjoint ranges.
CImageResult ReadRelocations(const CHeaderReader& in, const CDataDirectory& directory,
                             CImageLayout& layout) {
    if (directory.rva == 0 || directory.size == 0)
        return {};
    CRangeIndex byRva;
    // Indexed by fileSize, not virtualSize, so an address in the zero-filled tail of a section is
    // not found. The index i stays valid because the mappings do not change here.
    for (size_t i = 0; i < layout.mappings.size(); ++i)
        byRva.Add(layout.mappings[i].rva, layout.mappings[i].fileSize, i);
    byRva.Seal();
    auto toOffset = [&](uint64_t rva, uint64_t length) -> std::optional<uint64_t> {
        std::optional<size_t> at = byRva.Find(rva);
        if (!at)
            return std::nullopt;
        const CImageSection& mapping = layout.mappings[*at];
        // Find has proved that rva lies inside the range, so the subtraction cannot wrap. A field
        // that begins in the file bytes but runs past their end is refused as a whole.
        if (length > mapping.fileSize - (rva - mapping.rva))
            return std::nullopt;
        return mapping.fileOffset + (rva - mapping.rva);
    };
    std::optional<uint64_t> table = toOffset(directory.rva, directory.size);
    if (!table)
        return ImageFailure(ImageError::BadRelocations, "the table at RVA " + Hex(directory.rva) +
                                                            "+" + Hex(directory.size) +
                                                            " lies in no file bytes");
    std::vector<CRelocation> found;
    uint64_t position = 0;
    while (position + 8 <= directory.size) {
        // These reads are dereferenced untested because toOffset has placed the whole table inside
        // one mapping's file bytes, and the loop keeps position within the table.
        const uint64_t page = *in.U32(*table + position);
        const uint64_t blockSize = *in.U32(*table + position + 4);
        // A size below 8 would not even cover the block's own header, and a size of 0 would keep
        // the loop at the same position for ever.
        if (blockSize < 8 || blockSize > directory.size - position)
            return ImageFailure(ImageError::BadRelocations, "block at " + Hex(*table + position) +
                                                                " of size " + Hex(blockSize));
        for (uint64_t k = 8; k + 2 <= blockSize; k += 2) {
            const uint64_t entry = *in.U16(*table + position + k);
            unsigned size = 0;
            // The top 4 bits are the kind and the low 12 the offset in the page. With page 0x1000,
            // entry 0x3010 is kind 3 at RVA 0x1010, 4 bytes long; in a section at RVA 0x1000 and
            // file offset 0x400 it lies at 0x410.
            switch (entry >> 12) {
            case 1: // HIGH
            case 2: // LOW
                size = 2;
                break;
            case 3: // HIGHLOW
                size = 4;
                break;
            case 10: // DIR64
                size = 8;
                break;
            default: // ABSOLUTE (padding) and kinds of other processors
                continue;
            }
            // A field the file holds no bytes of needs no wildcard.
            if (std::optional<uint64_t> at = toOffset(page + (entry & 0xFFF), size))
                found.push_back(CRelocation{*at, size});
        }
        position += blockSize;
    }
    // Blocks may come in any order, and the merge below compares a field only with the last range
    // written.
    std::sort(found.begin(), found.end(), [](const CRelocation& a, const CRelocation& b) {
        return a.fileOffset < b.fileOffset;
    });
    for (const CRelocation& relocation : found) {
        CRelocation* last = layout.relocations.empty() ? nullptr : &layout.relocations.back();
        // Ranges that only touch are joined too: 4 bytes at 0x400 and 4 at 0x404 become 8 at
        // 0x400. The maximum keeps a long field from shrinking when a shorter one lies inside it.
        if (last && relocation.fileOffset <= last->fileOffset + last->size) {
            last->size =
                std::max(last->size, relocation.fileOffset + relocation.size - last->fileOffset);
        } else {
            layout.relocations.push_back(relocation);
        }
    }
    return {};
}

} // namespace

bool LooksLikePe(const CByteSource& source) {
    CHeaderReader in(source);
    std::optional<uint64_t> nt = NtHeadersOffset(in);
    if (!nt)
        return false;
    std::optional<uint64_t> signature = in.U32(*nt);
    return signature && *signature == PE_SIGNATURE;
}

CImageResult ParsePe(const CByteSource& source, CImageLayout& layout, bool mapped) {
    CHeaderReader in(source);
    const uint64_t nt = *NtHeadersOffset(in);
    const uint64_t optional = nt + 24;
    std::optional<uint64_t> machine = in.U16(nt + 4);
    std::optional<uint64_t> sectionCount = in.U16(nt + 6);
    std::optional<uint64_t> optionalSize = in.U16(nt + 20);
    std::optional<uint64_t> magic = in.U16(optional);
    if (!machine || !sectionCount || !optionalSize || !magic)
        return ImageFailure(ImageError::Truncated, "COFF header at " + Hex(nt + 4));
    if (*magic != MAGIC_PE32 && *magic != MAGIC_PE32_PLUS)
        return ImageFailure(ImageError::BadHeader, "optional header magic " + Hex(*magic));
    const bool is64 = *magic == MAGIC_PE32_PLUS;
    const uint64_t directoriesAt = is64 ? 112 : 96;
    if (*optionalSize < directoriesAt)
        return ImageFailure(ImageError::BadHeader, "optional header size " + Hex(*optionalSize));
    if (*sectionCount > MAX_PE_SECTIONS)
        return ImageFailure(ImageError::BadCount, std::to_string(*sectionCount) + " sections");

    std::optional<uint64_t> imageBase = is64 ? in.U64(optional + 24) : in.U32(optional + 28);
    std::optional<uint64_t> imageSize = in.U32(optional + 56);
    std::optional<uint64_t> headersSize = in.U32(optional + 60);
    std::optional<uint64_t> directoryCount = in.U32(optional + directoriesAt - 4);
    if (!imageBase || !imageSize || !headersSize || !directoryCount)
        return ImageFailure(ImageError::Truncated, "optional header at " + Hex(optional));
    const uint64_t directoryRoom = (*optionalSize - directoriesAt) / 8;
    CDataDirectory relocations;
    if (*directoryCount > BASE_RELOCATION_DIRECTORY && directoryRoom > BASE_RELOCATION_DIRECTORY) {
        const uint64_t at = optional + directoriesAt + 8 * BASE_RELOCATION_DIRECTORY;
        std::optional<uint64_t> rva = in.U32(at);
        std::optional<uint64_t> size = in.U32(at + 4);
        if (!rva || !size)
            return ImageFailure(ImageError::Truncated,
                                "data directories at " + Hex(optional + directoriesAt));
        relocations = {*rva, *size};
    }

    layout.format = ImageFormat::Pe;
    layout.machineCode = static_cast<unsigned>(*machine);
    layout.machine = *machine == MACHINE_I386    ? ImageMachine::X86
                     : *machine == MACHINE_AMD64 ? ImageMachine::X86_64
                                                 : ImageMachine::Unknown;
    layout.is64 = is64;
    layout.imageBase = *imageBase;

    const uint64_t table = optional + *optionalSize;
    for (uint64_t i = 0; i < *sectionCount; ++i) {
        const uint64_t at = table + i * SECTION_HEADER_SIZE;
        char name[9] = {};
        if (!source.Read(at, name, 8))
            return ImageFailure(ImageError::Truncated, "section table at " + Hex(table));
        std::optional<uint64_t> virtualSize = in.U32(at + 8);
        std::optional<uint64_t> rva = in.U32(at + 12);
        std::optional<uint64_t> rawSize = in.U32(at + 16);
        std::optional<uint64_t> rawOffset = in.U32(at + 20);
        std::optional<uint64_t> flags = in.U32(at + 36);
        if (!virtualSize || !rva || !rawSize || !rawOffset || !flags)
            return ImageFailure(ImageError::Truncated, "section table at " + Hex(table));
        CImageSection section;
        section.name = name;
        section.rva = *rva;
        section.virtualSize = *virtualSize ? *virtualSize : *rawSize;
        section.fileOffset = *rawOffset;
        // Raw data past the virtual size is padding the loader does not map.
        section.fileSize = *rawOffset ? std::min(*rawSize, section.virtualSize) : 0;
        section.executable = (*flags & SCN_MEM_EXECUTE) != 0;
        section.writable = (*flags & SCN_MEM_WRITE) != 0;
        section.headerIndex = static_cast<unsigned>(i);
        if (mapped)
            PlaceAtRva(section, source.Size());
        layout.sections.push_back(section);
    }
    if (CImageResult checked = CheckSections(layout.sections, source.Size(), false); !checked)
        return checked;

    CImageSection headers;
    headers.name = "(headers)";
    headers.fileSize = std::min(*headersSize, source.Size());
    headers.virtualSize = *headersSize;
    headers.peHeaders = true;
    layout.mappings.push_back(headers);
    layout.mappings.insert(layout.mappings.end(), layout.sections.begin(), layout.sections.end());
    if (CImageResult checked = CheckSections(layout.mappings, source.Size(), true); !checked)
        return checked;

    // The headers belong to the image too, though SizeOfImage may say less.
    layout.imageSize = *imageSize;
    for (const CImageSection& mapping : layout.mappings)
        layout.imageSize = std::max(layout.imageSize, mapping.rva + mapping.virtualSize);
    return ReadRelocations(in, relocations, layout);
}
