#pragma once

#include "signature/InstructionDecoder.h"
#include "signature/SignatureFile.h"

#include <cstdint>
#include <memory>
#include <vector>

struct ZydisDecoder_;

// One instruction as the alignment sees it: what it does (mnemonic) and the kinds and
// sizes of its operands, not which registers or numbers, so that code compiled again
// with other registers or encodings still lines up.
struct CCodeToken {
    uint64_t offset = 0;
    unsigned length = 1;
    unsigned mnemonic = 0; // 0: a byte that does not decode
    uint32_t kinds = 0;    // operand kinds; the byte itself when not decoded
};

class CTokenDecoder {
public:
    explicit CTokenDecoder(CodeArch arch);
    ~CTokenDecoder();
    CTokenDecoder(const CTokenDecoder&) = delete;
    CTokenDecoder& operator=(const CTokenDecoder&) = delete;

    CCodeToken Decode(const CSignatureFile& file, uint64_t offset) const;
    // Up to count instructions from offset on, within the code range holding it.
    std::vector<CCodeToken> Forward(const CSignatureFile& file, uint64_t offset,
                                    size_t count) const;
    // Up to count instructions that end at offset, the nearest last: decoding from a
    // little earlier falls into step with the true boundaries.
    std::vector<CCodeToken> Backward(const CSignatureFile& file, uint64_t offset,
                                     size_t count) const;
    // The instructions of [from, to) by a linear sweep that passes through boundary.
    std::vector<CCodeToken> Range(const CSignatureFile& file, uint64_t from, uint64_t to,
                                  uint64_t boundary) const;

private:
    std::unique_ptr<ZydisDecoder_> m_decoder;
};

// Whether the instruction ends the code before it: a return, an unconditional jump,
// ud2 or hlt. Whether it is padding between functions (or before a loop): int3, nop. And
// whether it is a call, which may not return (abort, a failed stack check).
bool EndsCodeFlow(const CCodeToken& token);
bool IsPadding(const CCodeToken& token);
bool IsCall(const CCodeToken& token);

// The range of executable bytes holding offset: [begin, end); the whole file when the
// file maps nothing.
bool CodeRangeAt(const CSignatureFile& file, uint64_t offset, uint64_t& begin, uint64_t& end);

// How alike the code is at two places, from 0 to 1: the instructions after each place
// (and, less, those before) aligned from the place outwards, the nearest counting most.
struct CCodeContext {
    std::vector<CCodeToken> before; // the nearest last
    std::vector<CCodeToken> after;  // from the place
};
CCodeContext ContextAt(const CTokenDecoder& decoder, const CSignatureFile& file, uint64_t offset);
double ContextSimilarity(const CCodeContext& a, const CCodeContext& b);

// How alike two functions are as a whole, from 0 to 1: their instructions aligned from
// the start, every one counting the same, over the longer of the two. When a is open (cut
// off before its end), b may go on past it.
double FunctionSimilarity(const std::vector<CCodeToken>& a, const std::vector<CCodeToken>& b,
                          bool aOpen);

// A local alignment of two instruction sequences: for each instruction of a, the index
// of the instruction of b it aligns with, or -1.
std::vector<int> AlignSequences(const std::vector<CCodeToken>& a, const std::vector<CCodeToken>& b);
