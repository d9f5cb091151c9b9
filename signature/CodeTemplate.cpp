/*
 * Turns a stretch of a file into bytes and a parallel mask, one instruction at a time. Relocated
 * bytes are masked as they are appended, then the fields chosen by the wildcard level are cleared
 * on top, so a byte stays fixed only if neither step masks it.
 */
#include "signature/CodeTemplate.h"

namespace {

// Whether a number stored in code is an address inside the loaded image.
bool IsImageAddress(const CInstructionField& field, const CExecutableImage& image) {
    // A narrower field cannot hold a full address, so a small number is not mistaken for one.
    if (field.size < 4)
        return false;
    if (image.IsImageVa(field.value))
        return true;
    // 32-bit images: a sign-extended field still names a 32-bit address.
    return !image.Is64() && image.IsImageVa(field.value & 0xFFFFFFFF);
}

bool IsWildcard(const CInstructionField& field, const CExecutableImage& image,
                WildcardLevel level) {
    switch (field.kind) {
    case FieldKind::RelativeTarget:
    case FieldKind::RipDisplacement:
        return true;
    case FieldKind::Displacement:
        return level != WildcardLevel::Tight || IsImageAddress(field, image);
    case FieldKind::Immediate:
        return level == WildcardLevel::Loose || IsImageAddress(field, image);
    }
    return false;
}

} // namespace

std::optional<WildcardLevel> ParseWildcardLevel(std::string_view text) {
    if (text == "tight")
        return WildcardLevel::Tight;
    if (text == "balanced")
        return WildcardLevel::Balanced;
    if (text == "loose")
        return WildcardLevel::Loose;
    return std::nullopt;
}

CCodeTemplate BuildCodeTemplate(const unsigned char* data, uint64_t size, uint64_t start,
                                uint64_t maxLength, const CInstructionDecoder* decoder,
                                const CExecutableImage& image, WildcardLevel level) {
    CCodeTemplate code;
    code.start = start;
    if (start >= size)
        return code;
    const uint64_t limit = std::min(maxLength, size - start);
    uint64_t at = 0;
    while (at < limit) {
        CDecodedInstruction instruction;
        // The decoder may look past limit up to the end of the file, so an instruction crossing
        // limit is decoded whole and then dropped, not misread from a cut-off tail.
        if (decoder)
            instruction =
                decoder->Decode(data + start + at, static_cast<size_t>(size - start - at));
        if (at + instruction.length > limit)
            break;
        const size_t first = code.bytes.size();
        for (unsigned k = 0; k < instruction.length; ++k) {
            code.bytes.push_back(data[start + at + k]);
            code.mask.push_back(image.IsRelocated(start + at + k, 1) ? 0 : 1);
        }
        for (const CInstructionField& field : instruction.fields) {
            if (!IsWildcard(field, image, level))
                continue;
            // Field offsets count from the instruction's start: with first at 10, a four-byte
            // field at offset 1 clears mask entries 11 to 14.
            for (unsigned k = 0; k < field.size; ++k)
                code.mask[first + field.offset + k] = 0;
        }
        // The loop needs a length of at least 1, also from the default instruction used without a
        // decoder, or at would stand still.
        at += instruction.length;
        code.ends.push_back(static_cast<unsigned>(at));
        code.mnemonics.push_back(instruction.mnemonic);
    }
    return code;
}
