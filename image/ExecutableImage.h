#pragma once

#include "image/ByteSource.h"
#include "image/ImageError.h"
#include "image/ImageLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where an address lies in the file.
enum class AddressPlace {
    InFile,      // at a file offset
    NoFileBytes, // mapped, but the loader fills it with zeros (.bss)
    Unmapped,    // in no section or segment
};

struct CFileLookup {
    AddressPlace place = AddressPlace::Unmapped;
    uint64_t offset = 0; // with InFile
    const CImageSection* section = nullptr;
};

// The headers of a PE32/PE32+ or ELF32/ELF64 file, or of a raw file that is neither:
// machine, image base, sections, relocations, and conversions between file offsets,
// RVAs (offsets from the image base) and VAs. A raw file maps nothing.
class CExecutableImage {
public:
    // Reads the headers. A file that is neither PE nor ELF is Raw and no error; a PE or
    // ELF file whose headers lie gives the error, and the image stays Raw.
    CImageFailure Parse(const CByteSource& source);

    ImageFormat Format() const { return m_layout.format; }
    bool IsMapped() const { return m_layout.format != ImageFormat::Raw; }
    ImageMachine Machine() const { return m_layout.machine; }
    unsigned MachineCode() const { return m_layout.machineCode; }
    bool Is64() const { return m_layout.is64; }
    uint64_t ImageBase() const { return m_layout.imageBase; }
    uint64_t FileSize() const { return m_fileSize; }
    const std::vector<CImageSection>& Sections() const { return m_layout.sections; }
    const std::vector<CImageSection>& Mappings() const { return m_layout.mappings; }
    const std::vector<CRelocation>& Relocations() const { return m_layout.relocations; }

    std::optional<uint64_t> OffsetToRva(uint64_t offset) const;
    std::optional<uint64_t> OffsetToVa(uint64_t offset) const;
    CFileLookup RvaToOffset(uint64_t rva) const;
    CFileLookup VaToOffset(uint64_t va) const;

    // The named section holding the offset or the RVA; nullptr when none does.
    const CImageSection* SectionAtOffset(uint64_t offset) const;
    const CImageSection* SectionAtRva(uint64_t rva) const;
    // Whether the offset lies in bytes the loader maps executable.
    bool IsCodeOffset(uint64_t offset) const;
    // Whether a VA falls inside the loaded image: such a number in code is an address.
    bool IsImageVa(uint64_t va) const;
    // Whether any relocation covers a byte of [offset, offset + length).
    bool IsRelocated(uint64_t offset, uint64_t length) const;

    // The section, segment or header range that maps the offset or the RVA.
    const CImageSection* MappingAtOffset(uint64_t offset) const;
    const CImageSection* MappingAtRva(uint64_t rva) const;

private:
    CImageLayout m_layout;
    uint64_t m_fileSize = 0;
};
