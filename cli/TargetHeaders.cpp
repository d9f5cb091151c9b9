#include "cli/TargetHeaders.h"

#include "image/Address.h"
#include "image/SectionName.h"
#include "platform/HexText.h"

#include <cinttypes>
#include <cstdio>

CResult<CImageReading, CUsageError> ReadImageReading(bool mapped, const std::string* baseText) {
    CImageReading reading;
    reading.mapped = mapped;
    if (!baseText)
        return reading;
    if (!mapped)
        return Failure(CUsageError{MessageId::OptionNeedsOption, {"--base", "--mapped"}});
    // Only a number in hex with 0x: a base written in decimal is surely a mistake.
    std::optional<CAddress> base = ParseAddress(*baseText);
    if (!base || base->kind != AddressKind::FileOffset || baseText->size() < 3 ||
        (*baseText)[0] != '0' || ((*baseText)[1] != 'x' && (*baseText)[1] != 'X'))
        return Failure(CUsageError{MessageId::BadBase});
    reading.base = base->value;
    return reading;
}

std::string CheckAddressColumn(const CExecutableImage& image, uint64_t offset) {
    std::optional<uint64_t> rva = image.OffsetToRva(offset);
    std::optional<uint64_t> va = image.OffsetToVa(offset);
    if (!rva || !va)
        return "";
    const CImageSection* section = image.SectionAtOffset(offset);
    // The VA as wide as the image's addresses, so that the column lines up.
    const unsigned vaDigits = image.Is64() ? 16 : 8;
    return "\t" + (section ? PrintableSectionName(section->name) : std::string("-")) +
           "\trva:" + Hex(*rva, 8) + "\tva:" + Hex(*va, vaDigits);
}
