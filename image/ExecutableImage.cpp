#include "image/ExecutableImage.h"

#include "image/ElfParser.h"
#include "image/PeParser.h"

#include <algorithm>

CImageFailure CExecutableImage::Parse(const CByteSource& source) {
    m_layout = CImageLayout{};
    m_fileSize = source.Size();
    CImageLayout layout;
    CImageFailure failure;
    if (LooksLikePe(source))
        failure = ParsePe(source, layout);
    else if (LooksLikeElf(source))
        failure = ParseElf(source, layout);
    else
        return failure;
    if (!failure)
        m_layout = std::move(layout);
    return failure;
}

const CImageSection* CExecutableImage::MappingAtOffset(uint64_t offset) const {
    for (const CImageSection& mapping : m_layout.mappings) {
        if (mapping.HoldsOffset(offset))
            return &mapping;
    }
    return nullptr;
}

const CImageSection* CExecutableImage::MappingAtRva(uint64_t rva) const {
    for (const CImageSection& mapping : m_layout.mappings) {
        if (mapping.HoldsRva(rva))
            return &mapping;
    }
    return nullptr;
}

std::optional<uint64_t> CExecutableImage::OffsetToRva(uint64_t offset) const {
    const CImageSection* mapping = MappingAtOffset(offset);
    if (!mapping)
        return std::nullopt;
    return mapping->rva + (offset - mapping->fileOffset);
}

std::optional<uint64_t> CExecutableImage::OffsetToVa(uint64_t offset) const {
    std::optional<uint64_t> rva = OffsetToRva(offset);
    if (!rva)
        return std::nullopt;
    return m_layout.imageBase + *rva;
}

CFileLookup CExecutableImage::RvaToOffset(uint64_t rva) const {
    CFileLookup lookup;
    const CImageSection* mapping = MappingAtRva(rva);
    if (!mapping)
        return lookup;
    lookup.section = SectionAtRva(rva);
    const uint64_t inside = rva - mapping->rva;
    if (inside < mapping->fileSize) {
        lookup.place = AddressPlace::InFile;
        lookup.offset = mapping->fileOffset + inside;
    } else {
        lookup.place = AddressPlace::NoFileBytes;
    }
    return lookup;
}

CFileLookup CExecutableImage::VaToOffset(uint64_t va) const {
    if (va < m_layout.imageBase)
        return CFileLookup{};
    return RvaToOffset(va - m_layout.imageBase);
}

const CImageSection* CExecutableImage::SectionAtRva(uint64_t rva) const {
    for (const CImageSection& section : m_layout.sections) {
        if (section.HoldsRva(rva))
            return &section;
    }
    return nullptr;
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
    return IsMapped() && va >= m_layout.imageBase && va - m_layout.imageBase < m_layout.imageSize;
}

bool CExecutableImage::IsRelocated(uint64_t offset, uint64_t length) const {
    const std::vector<CRelocation>& relocations = m_layout.relocations;
    // The first relocation that ends after offset; relocations never overlap.
    auto it = std::lower_bound(
        relocations.begin(), relocations.end(), offset,
        [](const CRelocation& r, uint64_t at) { return r.fileOffset + r.size <= at; });
    return it != relocations.end() && it->fileOffset < offset + length;
}
