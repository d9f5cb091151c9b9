#include "image/internal/SectionChecks.h"

#include "image/SectionName.h"
#include "platform/HexText.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

std::string Describe(const CImageSection& section) {
    return PrintableSectionName(section.name) + ": file " + Hex(section.fileOffset) + "+" +
           Hex(section.fileSize) + ", RVA " + Hex(section.rva) + "+" + Hex(section.virtualSize);
}

Failure<CImageFailure> Fail(ImageError error, const CImageSection& a,
                            const CImageSection* b = nullptr) {
    std::string detail = Describe(a);
    if (b)
        detail += " and " + Describe(*b);
    return ImageFailure(error, detail);
}

} // namespace

void PlaceAtRva(CImageSection& section, uint64_t fileSize) {
    section.fileOffset = section.rva;
    section.fileSize =
        section.rva < fileSize ? std::min(section.virtualSize, fileSize - section.rva) : 0;
}

CImageResult CheckSections(std::vector<CImageSection>& sections, uint64_t fileSize,
                           bool fileRangesMayOverlap) {
    for (const CImageSection& section : sections) {
        // Compares by subtraction so that a huge offset cannot wrap: in a file of 0x800 bytes,
        // offset 0x600 leaves room for 0x200.
        if (section.fileSize > 0 &&
            (section.fileOffset > fileSize || section.fileSize > fileSize - section.fileOffset))
            return Fail(ImageError::SectionOutsideFile, section);
        if (section.virtualSize < section.fileSize ||
            section.rva > UINT64_MAX - section.virtualSize)
            return Fail(ImageError::BadHeader, section);
    }
    std::stable_sort(sections.begin(), sections.end(),
                     [](const CImageSection& a, const CImageSection& b) { return a.rva < b.rva; });
    // Each range that takes addresses against the last one before it that did.
    const CImageSection* previous = nullptr;
    for (const CImageSection& section : sections) {
        if (section.virtualSize == 0)
            continue;
        // Sections that only touch pass: 0x1000+0x1000 may be followed by one at 0x2000.
        if (previous && previous->rva + previous->virtualSize > section.rva)
            return Fail(ImageError::SectionsOverlap, *previous, &section);
        previous = &section;
    }
    if (fileRangesMayOverlap)
        return {};
    std::vector<const CImageSection*> byOffset;
    for (const CImageSection& section : sections) {
        if (section.fileSize > 0)
            byOffset.push_back(&section);
    }
    std::sort(byOffset.begin(), byOffset.end(), [](const CImageSection* a, const CImageSection* b) {
        return a->fileOffset < b->fileOffset;
    });
    // With empty ranges left out and the rest sorted by start, comparing neighbours is enough to
    // find an overlap.
    for (size_t i = 1; i < byOffset.size(); ++i) {
        const CImageSection& a = *byOffset[i - 1];
        if (a.fileOffset + a.fileSize > byOffset[i]->fileOffset)
            return Fail(ImageError::SectionsOverlap, a, byOffset[i]);
    }
    return {};
}
