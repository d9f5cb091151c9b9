#include "image/ExecutableImage.h"

#include "image/internal/ElfParser.h"
#include "image/internal/PeParser.h"
#include "platform/HexText.h"

#include <algorithm>

CImageResult CExecutableImage::Parse(const CByteSource& source, const CImageReading& reading) {
    *this = CExecutableImage{};
    m_fileSize = source.Size();
    CImageLayout layout;
    CImageResult parsed;
    if (LooksLikePe(source))
        parsed = ParsePe(source, layout, reading.mapped);
    else if (LooksLikeElf(source))
        parsed = ParseElf(source, layout, reading.mapped);
    else
        return parsed;
    if (!parsed)
        return parsed;
    if (reading.base)
        layout.imageBase = *reading.base;
    // Every VA of the image must be a 64-bit number: none may wrap past 2^64 to zero.
    if (layout.imageSize > 0 && layout.imageSize - 1 > UINT64_MAX - layout.imageBase)
        return ImageFailure(ImageError::BadHeader, "image base " + Hex(layout.imageBase) +
                                                       " and size " + Hex(layout.imageSize));
    m_layout = std::move(layout);
    m_reading = reading;
    BuildIndexes();
    return parsed;
}

// Adds every range before sealing the indexes. It relies on Parse having reset the object, or
// ranges of an earlier file would remain.
void CExecutableImage::BuildIndexes() {
    for (size_t i = 0; i < m_layout.mappings.size(); ++i) {
        const CImageSection& mapping = m_layout.mappings[i];
        m_mappingsByRva.Add(mapping.rva, mapping.virtualSize, i);
        if (mapping.peHeaders)
            m_peHeaders = i;
        else
            m_mappingsByOffset.Add(mapping.fileOffset, mapping.fileSize, i);
    }
    for (size_t i = 0; i < m_layout.sections.size(); ++i)
        m_sectionsByRva.Add(m_layout.sections[i].rva, m_layout.sections[i].virtualSize, i);
    m_mappingsByRva.Seal();
    m_mappingsByOffset.Seal();
    m_sectionsByRva.Seal();
}

const CImageSection* CExecutableImage::MappingAtOffset(uint64_t offset) const {
    // The headers come first, as they do by RVA: a section may repeat their file bytes.
    if (m_peHeaders && m_layout.mappings[*m_peHeaders].HoldsOffset(offset))
        return &m_layout.mappings[*m_peHeaders];
    std::optional<size_t> at = m_mappingsByOffset.Find(offset);
    return at ? &m_layout.mappings[*at] : nullptr;
}

const CImageSection* CExecutableImage::MappingAtRva(uint64_t rva) const {
    std::optional<size_t> at = m_mappingsByRva.Find(rva);
    return at ? &m_layout.mappings[*at] : nullptr;
}

std::optional<uint64_t> CExecutableImage::OffsetToRva(uint64_t offset) const {
    const CImageSection* mapping = MappingAtOffset(offset);
    if (!mapping)
        return std::nullopt;
    // The mapping holds the offset, so the subtraction cannot wrap.
    return mapping->rva + (offset - mapping->fileOffset);
}

std::optional<uint64_t> CExecutableImage::OffsetToVa(uint64_t offset) const {
    std::optional<uint64_t> rva = OffsetToRva(offset);
    // Parse refuses images that reach past 2^64; the test keeps a VA from wrapping all
    // the same.
    if (!rva || *rva > UINT64_MAX - m_layout.imageBase)
        return std::nullopt;
    return m_layout.imageBase + *rva;
}

CAddressResult CExecutableImage::RvaToOffset(uint64_t rva) const {
    const CImageSection* mapping = MappingAtRva(rva);
    if (!mapping)
        return Failure(CAddressFailure{AddressError::Unmapped, nullptr});
    const CImageSection* section = SectionAtRva(rva);
    const uint64_t inside = rva - mapping->rva;
    // A mapping can be larger in memory than in the file. With RVA 0x1000, 0x200 file bytes and
    // 0x3000 bytes of memory, 0x11FF has a file offset but 0x1200 gives NoFileBytes.
    if (inside >= mapping->fileSize)
        return Failure(CAddressFailure{AddressError::NoFileBytes, section});
    return CFileLocation{mapping->fileOffset + inside, section};
}

CAddressResult CExecutableImage::VaToOffset(uint64_t va) const {
    // A VA below the base would wrap into a large RVA.
    if (va < m_layout.imageBase)
        return Failure(CAddressFailure{AddressError::Unmapped, nullptr});
    return RvaToOffset(va - m_layout.imageBase);
}

const CImageSection* CExecutableImage::SectionAtRva(uint64_t rva) const {
    std::optional<size_t> at = m_sectionsByRva.Find(rva);
    return at ? &m_layout.sections[*at] : nullptr;
}

const CImageSection* CExecutableImage::SectionAtOffset(uint64_t offset) const {
    std::optional<uint64_t> rva = OffsetToRva(offset);
    if (!rva)
        return nullptr;
    // A named section holds the address only where it has file bytes of its own.
    const CImageSection* section = SectionAtRva(*rva);
    if (section && *rva - section->rva >= section->fileSize)
        return nullptr;
    return section;
}

bool CExecutableImage::IsCodeOffset(uint64_t offset) const {
    const CImageSection* mapping = MappingAtOffset(offset);
    return mapping && mapping->executable;
}

bool CExecutableImage::IsImageVa(uint64_t va) const {
    // Comparing the distance from the base avoids computing the image's end, which may be exactly
    // 2^64.
    return IsMapped() && va >= m_layout.imageBase && va - m_layout.imageBase < m_layout.imageSize;
}

bool CExecutableImage::IsRelocated(uint64_t offset, uint64_t length) const {
    // The search needs the relocations sorted by file offset. With one of 4 bytes at 0x10, a query
    // at 0x12 finds it and one at 0x14 skips it; a query of 4 bytes at 0x0C finds it too, but ends
    // at 0x10, before its first byte, and gives false.
    const std::vector<CRelocation>& relocations = m_layout.relocations;
    // The first relocation that ends after offset; relocations never overlap.
    auto it = std::lower_bound(
        relocations.begin(), relocations.end(), offset,
        [](const CRelocation& r, uint64_t at) { return r.fileOffset + r.size <= at; });
    return it != relocations.end() && it->fileOffset < offset + length;
}

uint64_t ElfImageBase(uint64_t firstVaddr, uint64_t firstAlign) {
    const bool powerOfTwo = firstAlign != 0 && (firstAlign & (firstAlign - 1)) == 0;
    return powerOfTwo ? firstVaddr & ~(firstAlign - 1) : firstVaddr;
}
