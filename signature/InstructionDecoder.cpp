/*
 * Decodes one instruction at a time and lists the displacement and immediate fields in its bytes,
 * each with its place, size and value. Decode adds the displacement first and the immediates after
 * it; RelativeField then finds the one that counts from the next instruction. The machine mode is
 * fixed at construction and also decides how a displacement is classed.
 */
#include "signature/InstructionDecoder.h"

#include <Zydis/Zydis.h>

namespace {

// Cuts the value to its width, then flips and subtracts the sign bit: 0xF0 in 8 bits becomes 0x70
// - 0x80, which is -16. A width of 0 would make the shift undefined.
uint64_t SignExtend(uint64_t value, unsigned bits) {
    if (bits == 0 || bits >= 64)
        return value;
    const uint64_t sign = uint64_t{1} << (bits - 1);
    value &= (sign << 1) - 1;
    return (value ^ sign) - sign;
}

} // namespace

// The pointer leads into fields, so it is valid only while this instruction and its list stay
// unchanged.
const CInstructionField* CDecodedInstruction::RelativeField() const {
    for (const CInstructionField& field : fields) {
        if (field.kind == FieldKind::RelativeTarget || field.kind == FieldKind::RipDisplacement)
            return &field;
    }
    return nullptr;
}

CInstructionDecoder::CInstructionDecoder(CodeArch arch)
    : m_arch(arch), m_decoder(std::make_unique<ZydisDecoder>()) {
    if (arch == CodeArch::X64)
        ZydisDecoderInit(m_decoder.get(), ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
    else
        ZydisDecoderInit(m_decoder.get(), ZYDIS_MACHINE_MODE_LONG_COMPAT_32, ZYDIS_STACK_WIDTH_32);
}

CInstructionDecoder::~CInstructionDecoder() = default;

CDecodedInstruction CInstructionDecoder::Decode(const unsigned char* data, size_t available) const {
    CDecodedInstruction result;
    ZydisDecodedInstruction instruction;
    if (available == 0 || !ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(
                              m_decoder.get(), nullptr, data, available, &instruction)))
        return result;
    result.decoded = true;
    result.length = instruction.length;
    result.mnemonic = instruction.mnemonic;
    // Zydis gives raw sizes in bits, and 0 where there is no such field.
    if (instruction.raw.disp.size > 0) {
        CInstructionField field;
        // mod 00, r/m 101 without SIB addresses relative to the next instruction in
        // 64-bit mode, and absolutely in 32-bit mode.
        const bool ripRelative = m_arch == CodeArch::X64 &&
                                 (instruction.attributes & ZYDIS_ATTRIB_HAS_MODRM) &&
                                 instruction.raw.modrm.mod == 0 && instruction.raw.modrm.rm == 5;
        field.kind = ripRelative ? FieldKind::RipDisplacement : FieldKind::Displacement;
        field.offset = instruction.raw.disp.offset;
        field.size = instruction.raw.disp.size / 8;
        field.value = static_cast<uint64_t>(instruction.raw.disp.value);
        result.fields.push_back(field);
    }
    // Zydis has a fixed number of immediate slots; the unused ones have size 0.
    for (const auto& imm : instruction.raw.imm) {
        if (imm.size == 0)
            continue;
        CInstructionField field;
        field.kind = imm.is_relative ? FieldKind::RelativeTarget : FieldKind::Immediate;
        field.offset = imm.offset;
        field.size = imm.size / 8;
        field.value =
            imm.is_signed ? SignExtend(static_cast<uint64_t>(imm.value.s), imm.size) : imm.value.u;
        result.fields.push_back(field);
    }
    return result;
}
