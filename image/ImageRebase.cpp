#include "image/ImageRebase.h"

#include "image/ExecutableImage.h"

namespace {

uint64_t ReadNumber(std::span<const unsigned char> bytes, uint64_t at, unsigned size, bool big) {
    uint64_t value = 0;
    for (unsigned k = 0; k < size; ++k)
        value |= uint64_t{bytes[at + k]} << (8 * (big ? size - 1 - k : k));
    return value;
}

void WriteNumber(std::span<unsigned char> bytes, uint64_t at, unsigned size, bool big,
                 uint64_t value) {
    for (unsigned k = 0; k < size; ++k)
        bytes[at + k] = static_cast<unsigned char>(value >> (8 * (big ? size - 1 - k : k)));
}

bool Fits(std::span<const unsigned char> bytes, uint64_t at, uint64_t size) {
    return at <= bytes.size() && size <= bytes.size() - at;
}

CImageResult RebasePe(std::span<unsigned char> dump, const CExecutableImage& image, uint64_t base) {
    if (!image.Is64() && base > UINT32_MAX)
        return ImageFailure(ImageError::BadHeader, "a 32-bit image base past 4 GiB");
    // Parse read these fields: the PE header's place and the optional header's base.
    const uint64_t header = ReadNumber(dump, 0x3C, 4, false);
    const uint64_t field = header + 24 + (image.Is64() ? 24 : 28);
    WriteNumber(dump, field, image.Is64() ? 8 : 4, false, base);
    return {};
}

CImageResult RebaseElf(std::span<unsigned char> dump, const CExecutableImage& image,
                       uint64_t base) {
    const bool is64 = image.Is64();
    const bool big = dump[5] == 2;
    const unsigned word = is64 ? 8 : 4;
    const uint64_t delta = base - image.ImageBase();
    const uint64_t entryAt = 0x18;
    const uint64_t phoff = ReadNumber(dump, is64 ? 0x20 : 0x1C, word, big);
    const uint64_t phentsize = ReadNumber(dump, is64 ? 0x36 : 0x2A, 2, big);
    const uint64_t phnum = ReadNumber(dump, is64 ? 0x38 : 0x2C, 2, big);
    const uint64_t vaddrAt = is64 ? 0x10 : 0x08, paddrAt = is64 ? 0x18 : 0x0C;
    if (!Fits(dump, phoff, phnum * phentsize))
        return ImageFailure(ImageError::Truncated, "program headers");
    // Every address must stay a number of the image's width.
    const uint64_t limit = is64 ? UINT64_MAX : UINT32_MAX;
    auto moved = [&](uint64_t address) { return (address + delta) & limit; };
    if (!is64 && base > UINT32_MAX)
        return ImageFailure(ImageError::BadHeader, "a 32-bit image base past 4 GiB");
    for (uint64_t i = 0; i < phnum; ++i) {
        const uint64_t at = phoff + i * phentsize;
        if (ReadNumber(dump, at, 4, big) == 0) // PT_NULL
            continue;
        for (uint64_t field : {vaddrAt, paddrAt})
            WriteNumber(dump, at + field, word, big,
                        moved(ReadNumber(dump, at + field, word, big)));
    }
    if (const uint64_t entry = ReadNumber(dump, entryAt, word, big); entry != 0)
        WriteNumber(dump, entryAt, word, big, moved(entry));
    return {};
}

} // namespace

CImageResult SetImageBase(std::span<unsigned char> dump, uint64_t base) {
    CMemoryByteSource source(dump.data(), dump.size());
    CExecutableImage image;
    if (CImageResult parsed = image.Parse(source, {true, std::nullopt}); !parsed)
        return parsed;
    switch (image.Format()) {
    case ImageFormat::Pe:
        return RebasePe(dump, image, base);
    case ImageFormat::Elf:
        return RebaseElf(dump, image, base);
    case ImageFormat::Raw:
        break;
    }
    return {};
}
