#pragma once

#include "image/ByteSource.h"
#include "image/ImageError.h"
#include "image/ImageLayout.h"
#include "image/RangeIndex.h"
#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CExecutableImage;

// Why an address stands for no byte of the file.
enum class AddressError {
    OutsideFile, // at or past the end of the file
    NoFileBytes, // mapped, but the loader fills it with zeros (.bss)
    Unmapped,    // in no section or segment of the image
    NotAnImage,  // an RVA or VA for a file that is neither PE nor ELF
};

struct CAddressFailure {
    AddressError error = AddressError::Unmapped;
    const CImageSection* section = nullptr; // the section named at the address, if any
};

// The file offset an address stands for, and the section named there, if any.
struct CFileLocation {
    uint64_t offset = 0;
    const CImageSection* section = nullptr;
};

using CAddressResult = CResult<CFileLocation, CAddressFailure>;

// The headers of a PE32/PE32+ or ELF32/ELF64 file, or of a raw file that is neither:
// machine, image base, sections, relocations, and conversions between file offsets,
// RVAs (offsets from the image base) and VAs. A raw file maps nothing. Every lookup
// is a binary search over ranges sorted once.
class CExecutableImage {
public:
    // Reads the headers. A file that is neither PE nor ELF is Raw and no failure; a PE
    // or ELF file whose headers lie gives the failure, and the image stays Raw. Read as
    // mapped (a memory dump), every file offset is an RVA.
    CImageResult Parse(const CByteSource& source, const CImageReading& reading = {});

    ImageFormat Format() const { return m_layout.format; }
    bool IsMapped() const { return m_layout.format != ImageFormat::Raw; }
    // Read as a memory dump: every file offset is the RVA of the same byte.
    bool IsMemoryDump() const { return IsMapped() && m_reading.mapped; }
    // Whether the image base was given in place of the headers' own.
    bool IsBaseGiven() const { return IsMapped() && m_reading.base.has_value(); }
    ImageMachine Machine() const { return m_layout.machine; }
    unsigned MachineCode() const { return m_layout.machineCode; }
    bool Is64() const { return m_layout.is64; }
    // An ELF file whose numbers are stored most significant byte first.
    bool IsBigEndian() const { return m_layout.bigEndian; }
    uint64_t ImageBase() const { return m_layout.imageBase; }
    uint64_t FileSize() const { return m_fileSize; }
    const std::vector<CImageSection>& Sections() const { return m_layout.sections; }
    const std::vector<CImageSection>& Mappings() const { return m_layout.mappings; }
    const std::vector<CRelocation>& Relocations() const { return m_layout.relocations; }

    std::optional<uint64_t> OffsetToRva(uint64_t offset) const;
    std::optional<uint64_t> OffsetToVa(uint64_t offset) const;
    CAddressResult RvaToOffset(uint64_t rva) const;
    CAddressResult VaToOffset(uint64_t va) const;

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
    void BuildIndexes();

    CImageLayout m_layout;
    CImageReading m_reading;
    uint64_t m_fileSize = 0;
    CRangeIndex m_mappingsByRva;
    CRangeIndex m_mappingsByOffset; // all but the PE headers, whose file range may overlap
    CRangeIndex m_sectionsByRva;
    std::optional<size_t> m_peHeaders; // the PE headers' place in the mappings
};

// The image base of an ELF file, from its first loadable segment (loaders map the
// segments in ascending order from it): the segment's address aligned down to its
// alignment where that is a power of two; an alignment of 0 or another number aligns
// nothing. The definitions make writes compute the same from the program headers.
uint64_t ElfImageBase(uint64_t firstVaddr, uint64_t firstAlign);
