#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct ZydisDecoder_;

enum class CodeArch { X86, X64 };

// A field of an instruction whose bytes may change when code is rebuilt.
enum class FieldKind {
    RelativeTarget,  // a branch or call target, relative to the next instruction
    RipDisplacement, // a memory operand relative to the next instruction
    Displacement,    // any other memory displacement
    Immediate,
};

struct CInstructionField {
    FieldKind kind = FieldKind::Immediate;
    unsigned offset = 0; // bytes from the start of the instruction
    unsigned size = 0;   // bytes
    uint64_t value = 0;  // as stored, sign-extended where the processor extends it
};

struct CDecodedInstruction {
    unsigned length = 1;
    bool decoded = false; // false: one byte taken as data
    unsigned mnemonic = 0;
    std::vector<CInstructionField> fields;

    // The relative target field, if any: a branch target or a rip-relative operand.
    const CInstructionField* RelativeField() const;
};

// x86 and x86-64 decoding through Zydis.
class CInstructionDecoder {
public:
    explicit CInstructionDecoder(CodeArch arch);
    ~CInstructionDecoder();
    CInstructionDecoder(const CInstructionDecoder&) = delete;
    CInstructionDecoder& operator=(const CInstructionDecoder&) = delete;

    CodeArch Arch() const { return m_arch; }
    // Decodes the instruction at data, of which available bytes may be read. Bytes that
    // do not decode give a one-byte instruction that is not decoded.
    CDecodedInstruction Decode(const unsigned char* data, size_t available) const;

private:
    CodeArch m_arch;
    std::unique_ptr<ZydisDecoder_> m_decoder;
};
