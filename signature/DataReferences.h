#pragma once

#include "signature/InstructionDecoder.h"
#include "signature/SignatureFile.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// The file offset an instruction at offset points at through a rip-relative operand or
// an absolute address inside the image; none when it points nowhere in the file.
std::optional<uint64_t> ReferencedOffset(const CSignatureFile& file,
                                         const CDecodedInstruction& instruction, uint64_t offset);

// The instructions of a file's code that point at data outside the code, by target, for
// finding the code that uses a string or a table. Built on first use by a linear sweep.
class CDataReferenceIndex {
public:
    CDataReferenceIndex(const CSignatureFile& file, CodeArch arch) : m_file(file), m_arch(arch) {}

    // Up to limit offsets of instructions pointing at target, ascending; none when more
    // than limit do.
    std::vector<uint64_t> ReferencesTo(uint64_t target, size_t limit) const;
    // Every offset some instruction points at, ascending, each once.
    std::vector<uint64_t> Targets() const;

private:
    void Build() const;

    const CSignatureFile& m_file;
    CodeArch m_arch;
    mutable std::once_flag m_built;
    mutable std::vector<std::pair<uint64_t, uint64_t>> m_byTarget; // (target, instruction)
};
