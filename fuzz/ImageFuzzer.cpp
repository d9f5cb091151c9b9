// The PE and ELF header reader and the address conversions. Input: the bytes of a
// file, read as a file on disk and as a memory dump (--mapped), with the headers' base
// and with bases given in its place (--base: zero, one near the top of memory, and the
// input's last eight bytes). Every reading parses or fails with a reason; every range
// it gives lies inside the file; the binary searches agree with a plain scan;
// addresses convert both ways and never wrap; a dump's offsets are its RVAs; a given
// base is the one the image reports; section names print as bounded printable ASCII.
#include "FuzzSupport.h"

#include "image/Address.h"
#include "image/ExecutableImage.h"
#include "image/SectionName.h"
#include "platform/InputLimits.h"

#include <cstring>
#include <vector>

namespace {

const CImageSection* ScanByRva(const std::vector<CImageSection>& ranges, uint64_t rva) {
    for (const CImageSection& range : ranges) {
        if (range.HoldsRva(rva))
            return &range;
    }
    return nullptr;
}

void CheckPrintable(const std::string& name) {
    const std::string printed = PrintableSectionName(name);
    FUZZ_CHECK(printed.size() <= MAX_PRINTED_SECTION_NAME);
    for (char c : printed)
        FUZZ_CHECK(c >= 0x20 && c < 0x7F);
}

// One offset through every conversion and back.
void CheckOffset(const CExecutableImage& image, uint64_t offset) {
    const CImageSection* mapping = image.MappingAtOffset(offset);
    const std::optional<uint64_t> rva = image.OffsetToRva(offset);
    FUZZ_CHECK(mapping ? rva.has_value() : !rva.has_value());
    static_cast<void>(image.SectionAtOffset(offset));
    static_cast<void>(image.IsCodeOffset(offset));
    static_cast<void>(image.IsRelocated(offset, 8));
    if (!rva)
        return;
    FUZZ_CHECK(offset < image.FileSize());
    FUZZ_CHECK(image.MappingAtRva(*rva) == mapping);
    FUZZ_CHECK(ScanByRva(image.Mappings(), *rva) == mapping);
    FUZZ_CHECK(image.SectionAtRva(*rva) == ScanByRva(image.Sections(), *rva));
    const CAddressResult back = image.RvaToOffset(*rva);
    FUZZ_CHECK(back && back->offset == offset);
    const std::optional<uint64_t> va = image.OffsetToVa(offset);
    FUZZ_CHECK(va && *va >= image.ImageBase() && *va - image.ImageBase() == *rva);
    const CAddressResult fromVa = image.VaToOffset(*va);
    FUZZ_CHECK(fromVa && fromVa->offset == offset);
}

// One RVA: the binary search against a scan, and the file offset it gives.
void CheckRva(const CExecutableImage& image, uint64_t rva) {
    const CImageSection* mapping = image.MappingAtRva(rva);
    FUZZ_CHECK(mapping == ScanByRva(image.Mappings(), rva));
    FUZZ_CHECK(image.SectionAtRva(rva) == ScanByRva(image.Sections(), rva));
    const CAddressResult at = image.RvaToOffset(rva);
    if (at) {
        FUZZ_CHECK(mapping && at->offset < image.FileSize());
        FUZZ_CHECK(image.OffsetToRva(at->offset).has_value());
    } else {
        FUZZ_CHECK(at.Error().error ==
                   (mapping ? AddressError::NoFileBytes : AddressError::Unmapped));
    }
}

// One reading of the input through every check.
void CheckReading(const uint8_t* data, size_t size, const CImageReading& reading) {
    CMemoryByteSource source(data, size);
    CExecutableImage image;
    const CImageResult parsed = image.Parse(source, reading);
    if (!parsed) {
        FUZZ_CHECK(!image.IsMapped());
        for (char c : parsed.Error().detail)
            FUZZ_CHECK(c >= 0x20 && c < 0x7F);
        return;
    }
    if (!image.IsMapped()) {
        FUZZ_CHECK(image.Mappings().empty() && !image.OffsetToRva(0));
        FUZZ_CHECK(!ResolveAddress(CAddress{AddressKind::Rva, 0}, image));
        return;
    }
    FUZZ_CHECK(image.IsMemoryDump() == reading.mapped);
    FUZZ_CHECK(image.IsBaseGiven() == reading.base.has_value());
    if (reading.base)
        FUZZ_CHECK(image.ImageBase() == *reading.base);
    for (const std::vector<CImageSection>* ranges : {&image.Mappings(), &image.Sections()}) {
        for (const CImageSection& range : *ranges) {
            CheckPrintable(range.name);
            FUZZ_CHECK(range.fileSize <= range.virtualSize);
            FUZZ_CHECK(range.fileSize == 0 ||
                       (range.fileOffset <= size && range.fileSize <= size - range.fileOffset));
            // Each edge of each range, and the bytes just outside it.
            for (uint64_t rva : {range.rva, range.rva - 1, range.rva + range.virtualSize,
                                 range.rva + range.virtualSize - 1, range.rva + range.fileSize})
                CheckRva(image, rva);
            // In a dump a byte lies at its RVA.
            FUZZ_CHECK(!image.IsMemoryDump() || range.fileSize == 0 ||
                       range.fileOffset == range.rva);
            if (range.fileSize > 0) {
                CheckOffset(image, range.fileOffset);
                CheckOffset(image, range.fileOffset + range.fileSize - 1);
            }
            CheckOffset(image, range.fileOffset + range.fileSize);
        }
    }
    for (uint64_t offset = 0; offset < size; offset += 1 + size / 64)
        CheckOffset(image, offset);
    for (const CRelocation& relocation : image.Relocations())
        FUZZ_CHECK(relocation.fileOffset < size && relocation.size <= size - relocation.fileOffset);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckReading(data, size, {});
    CheckReading(data, size, {true, std::nullopt});
    uint64_t last = 0;
    if (size >= sizeof last)
        std::memcpy(&last, data + size - sizeof last, sizeof last);
    for (uint64_t base : {uint64_t{0}, uint64_t{0xFFFFFFFFFFFFF000}, last}) {
        CheckReading(data, size, {true, base});
        CheckReading(data, size, {false, base});
    }
    return 0;
}
