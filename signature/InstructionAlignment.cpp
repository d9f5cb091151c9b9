#include "signature/InstructionAlignment.h"

#include <Zydis/Zydis.h>

#include <algorithm>

namespace {

constexpr size_t CONTEXT_AFTER = 24;
constexpr size_t CONTEXT_BEFORE = 16;
// No x86 instruction is longer than 15 bytes, so a decode never needs to be shown more.
constexpr uint64_t MAX_INSTRUCTION = 15;
// How many starts before a place are tried to fall into step with its boundaries.
constexpr uint64_t SYNC_TRIES = 16;

// Halves the width until it is 8 or less: 8 bits give 0, 32 give 2, 128 give 4. The cap of 7 keeps
// the class within the three bits OperandKinds has for it.
unsigned SizeClass(unsigned bits) {
    unsigned log = 0;
    while (bits > 8 && log < 7) {
        bits >>= 1;
        ++log;
    }
    return log;
}

// Packs six bits per visible operand, the type in the low three and the size class above them.
// Five operands fill 30 bits, so a sixth would not fit. A 32-bit register followed by 32-bit
// memory gives 17 | 18 << 6 = 1169.
uint32_t OperandKinds(const ZydisDecodedInstruction& instruction,
                      const ZydisDecodedOperand* operands) {
    uint32_t kinds = 0;
    for (unsigned k = 0; k < instruction.operand_count_visible && k < 5; ++k) {
        const ZydisDecodedOperand& operand = operands[k];
        unsigned type = 0;
        switch (operand.type) {
        case ZYDIS_OPERAND_TYPE_REGISTER:
            type = 1;
            break;
        case ZYDIS_OPERAND_TYPE_MEMORY:
            type = 2;
            break;
        case ZYDIS_OPERAND_TYPE_IMMEDIATE:
            type = operand.imm.is_relative ? 4 : 3;
            break;
        case ZYDIS_OPERAND_TYPE_POINTER:
            type = 5;
            break;
        default:
            break;
        }
        // A branch reaches the same target with a short or a near field.
        const unsigned size = type == 4 ? 0 : SizeClass(operand.size);
        kinds |= (type | size << 3) << (6 * k);
    }
    return kinds;
}

double TokenScore(const CCodeToken& a, const CCodeToken& b) {
    if (a.mnemonic != b.mnemonic)
        return 0;
    return a.kinds == b.kinds ? 1.0 : 0.6;
}

// Aligns b against a from their first elements on, with free ends: the weighted share
// of a that finds its like in b.
double AnchoredScore(const std::vector<CCodeToken>& a, const std::vector<CCodeToken>& b) {
    // Also keeps weight[0] and the division by total below valid.
    if (a.empty())
        return 0;
    constexpr double GAP = 0.5;
    const size_t n = a.size(), m = b.size();
    std::vector<double> weight(n);
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        // The weight falls with distance from the place: 1, 0.8, 0.67, and 0.5 for the fifth
        // instruction.
        weight[i] = 1.0 / (1.0 + static_cast<double>(i) / 4.0);
        total += weight[i];
    }
    std::vector<double> previous(m + 1), current(m + 1);
    double best = 0;
    // Skipping elements of b before the first of a costs the full first weight, which ties the
    // alignment to the place: three skipped cost 1.5.
    for (size_t j = 0; j <= m; ++j)
        previous[j] = -GAP * weight[0] * static_cast<double>(j);
    for (size_t i = 1; i <= n; ++i) {
        const double w = weight[i - 1];
        current[0] = previous[0] - GAP * w;
        for (size_t j = 1; j <= m; ++j) {
            const double pair = previous[j - 1] + w * TokenScore(a[i - 1], b[j - 1]);
            current[j] = std::max({pair, previous[j] - GAP * w, current[j - 1] - GAP * w});
        }
        // The last column means b is used up, so what is left of a goes without a gap cost. The
        // last row, looked at after the loop, does the same for what is left of b.
        best = std::max(best, current[m]);
        std::swap(previous, current);
    }
    for (size_t j = 0; j <= m; ++j)
        best = std::max(best, previous[j]);
    // The total covers all of a, so a short b cannot reach 1: two tokens against one equal token
    // give 1 / 1.8, about 0.56.
    return std::clamp(best / total, 0.0, 1.0);
}

} // namespace

double FunctionSimilarity(const std::vector<CCodeToken>& a, const std::vector<CCodeToken>& b,
                          bool aOpen) {
    if (a.empty() || b.empty())
        return 0;
    // A pair earns its token score less a quarter, so that unlike code does not add up
    // to likeness; a gap costs half an instruction.
    constexpr double GAP = 0.5, PAIR_COST = 0.25;
    const size_t n = a.size(), m = b.size();
    std::vector<double> previous(m + 1), current(m + 1);
    for (size_t j = 0; j <= m; ++j)
        previous[j] = -GAP * static_cast<double>(j);
    for (size_t i = 1; i <= n; ++i) {
        current[0] = previous[0] - GAP;
        for (size_t j = 1; j <= m; ++j) {
            // Equal tokens earn 0.75, the same mnemonic with other operands 0.35, and unlike ones
            // lose 0.25, which is still cheaper than a gap on both sides.
            const double pair = previous[j - 1] + TokenScore(a[i - 1], b[j - 1]) - PAIR_COST;
            current[j] = std::max({pair, previous[j] - GAP, current[j - 1] - GAP});
        }
        std::swap(previous, current);
    }
    // After the last swap, previous is the row where all of a is used. Its maximum leaves the tail
    // of b uncharged; its last cell charges for it.
    const double best = aOpen ? *std::max_element(previous.begin(), previous.end()) : previous[m];
    const double length = static_cast<double>(aOpen ? n : std::max(n, m));
    // Dividing by 0.75 per instruction makes identical code 1. Four tokens against the same four
    // and one more give 2.5 / 3.75, about 0.67, or 1 when a is open.
    return std::clamp(best / ((1.0 - PAIR_COST) * length), 0.0, 1.0);
}

// On false, begin and end are left as they were.
bool CodeRangeAt(const CSignatureFile& file, uint64_t offset, uint64_t& begin, uint64_t& end) {
    if (offset >= file.size)
        return false;
    if (!file.image || !file.image->IsMapped()) {
        begin = 0;
        end = file.size;
        return true;
    }
    const CImageSection* mapping = file.image->MappingAtOffset(offset);
    if (!mapping || !mapping->executable)
        return false;
    begin = mapping->fileOffset;
    // A section may claim more bytes than the file holds, so the end is cut to the file size.
    end = std::min(file.size, mapping->fileOffset + mapping->fileSize);
    return true;
}

CTokenDecoder::CTokenDecoder(CodeArch arch) : m_decoder(std::make_unique<ZydisDecoder>()) {
    if (arch == CodeArch::X64)
        ZydisDecoderInit(m_decoder.get(), ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
    else
        ZydisDecoderInit(m_decoder.get(), ZYDIS_MACHINE_MODE_LONG_COMPAT_32, ZYDIS_STACK_WIDTH_32);
}

// Defined here because the unique_ptr needs the complete Zydis type to delete it, and the header
// only declares it.
CTokenDecoder::~CTokenDecoder() = default;

// Returns a token for any offset. Past the file's end or on bytes that do not decode its length
// stays 1, so the sweeps that add the length always move on.
CCodeToken CTokenDecoder::Decode(const CSignatureFile& file, uint64_t offset) const {
    CCodeToken token;
    token.offset = offset;
    if (offset >= file.size)
        return token;
    // Stands only if decoding fails; otherwise the operand kinds replace it.
    token.kinds = file.data[offset];
    ZydisDecodedInstruction instruction;
    ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
    const size_t available = static_cast<size_t>(std::min(file.size - offset, MAX_INSTRUCTION));
    if (!ZYAN_SUCCESS(ZydisDecoderDecodeFull(m_decoder.get(), file.data + offset, available,
                                             &instruction, operands)))
        return token;
    token.length = instruction.length;
    token.mnemonic = instruction.mnemonic;
    token.kinds = OperandKinds(instruction, operands);
    return token;
}

// Conditional jumps have mnemonics of their own in Zydis and calls come back, so neither counts
// here.
bool EndsCodeFlow(const CCodeToken& token) {
    switch (static_cast<ZydisMnemonic>(token.mnemonic)) {
    case ZYDIS_MNEMONIC_RET:
    case ZYDIS_MNEMONIC_JMP:
    case ZYDIS_MNEMONIC_UD2:
    case ZYDIS_MNEMONIC_HLT:
        return true;
    default:
        return false;
    }
}

bool IsPadding(const CCodeToken& token) {
    return token.mnemonic == ZYDIS_MNEMONIC_INT3 || token.mnemonic == ZYDIS_MNEMONIC_NOP;
}

bool IsCall(const CCodeToken& token) {
    return token.mnemonic == ZYDIS_MNEMONIC_CALL;
}

std::vector<CCodeToken> CTokenDecoder::Forward(const CSignatureFile& file, uint64_t offset,
                                               size_t count) const {
    std::vector<CCodeToken> tokens;
    uint64_t begin = 0, end = 0;
    if (!CodeRangeAt(file, offset, begin, end))
        return tokens;
    // Only the start of a token is held below end; the last one may reach past it, since Decode is
    // bounded by the file.
    for (uint64_t at = offset; at < end && tokens.size() < count;) {
        tokens.push_back(Decode(file, at));
        at += tokens.back().length;
    }
    return tokens;
}

std::vector<CCodeToken> CTokenDecoder::Backward(const CSignatureFile& file, uint64_t offset,
                                                size_t count) const {
    uint64_t begin = 0, end = 0;
    if (!CodeRangeAt(file, offset, begin, end))
        return {};
    const uint64_t reach = count * 8;
    // Looks back eight bytes per wanted instruction but never before the range: 16 instructions
    // reach back 128 bytes, or to begin if that is nearer.
    const uint64_t lowest = offset - std::min(reach, offset - begin);
    for (uint64_t from = lowest; from < offset && from < lowest + SYNC_TRIES; ++from) {
        std::vector<CCodeToken> tokens;
        uint64_t at = from;
        while (at < offset) {
            tokens.push_back(Decode(file, at));
            at += tokens.back().length;
        }
        // This sweep stepped over offset, so its boundaries do not fit; the next start is one byte
        // later. From 10 with lengths 3 and 4 it goes 13, 17 and misses 15. The first start that
        // lands exactly is taken.
        if (at != offset)
            continue;
        if (tokens.size() > count)
            tokens.erase(tokens.begin(), tokens.end() - static_cast<ptrdiff_t>(count));
        return tokens;
    }
    // Reached when no start falls into step, and also when offset is the very start of the range.
    return {};
}

std::vector<CCodeToken> CTokenDecoder::Range(const CSignatureFile& file, uint64_t from, uint64_t to,
                                             uint64_t boundary) const {
    uint64_t begin = 0, end = 0;
    if (!CodeRangeAt(file, boundary, begin, end))
        return {};
    from = std::max(from, begin);
    to = std::min(to, end);
    std::vector<CCodeToken> tokens;
    if (boundary > from) {
        // Asks for one token per two bytes, plus one. For 40 bytes that is 21 tokens, which lets
        // Backward start up to 168 bytes back and fall into step before from.
        const size_t before = static_cast<size_t>((boundary - from) / 2 + 1);
        std::vector<CCodeToken> earlier = Backward(file, boundary, before);
        for (const CCodeToken& token : earlier) {
            // Drops what starts before from, even if it reaches into the range.
            if (token.offset >= from)
                tokens.push_back(token);
        }
    }
    for (uint64_t at = boundary; at < to;) {
        tokens.push_back(Decode(file, at));
        at += tokens.back().length;
    }
    return tokens;
}

CCodeContext ContextAt(const CTokenDecoder& decoder, const CSignatureFile& file, uint64_t offset) {
    CCodeContext context;
    context.after = decoder.Forward(file, offset, CONTEXT_AFTER);
    context.before = decoder.Backward(file, offset, CONTEXT_BEFORE);
    // Puts the nearest instruction first, as AnchoredScore gives the first element the greatest
    // weight.
    std::reverse(context.before.begin(), context.before.end());
    return context;
}

// Not symmetric: both parts are shares of a. If a has nothing before the place, the code after it
// decides alone; if only b lacks it, the result stays at 0.65 or less.
double ContextSimilarity(const CCodeContext& a, const CCodeContext& b) {
    const double after = AnchoredScore(a.after, b.after);
    if (a.before.empty())
        return after;
    return 0.65 * after + 0.35 * AnchoredScore(a.before, b.before);
}

std::vector<int> AlignSequences(const std::vector<CCodeToken>& a,
                                const std::vector<CCodeToken>& b) {
    constexpr int MATCH = 3, SIMILAR = 1, MISMATCH = -2, GAP = -2;
    const size_t n = a.size(), m = b.size();
    std::vector<int> mapping(n, -1);
    if (n == 0 || m == 0)
        return mapping;
    // 0 stop, 1 diagonal, 2 up (a gap in b), 3 left (a gap in a)
    std::vector<unsigned char> from((n + 1) * (m + 1), 0);
    std::vector<int> previous(m + 1, 0), current(m + 1, 0);
    int best = 0;
    size_t bestI = 0, bestJ = 0;
    for (size_t i = 1; i <= n; ++i) {
        current[0] = 0;
        for (size_t j = 1; j <= m; ++j) {
            const CCodeToken& x = a[i - 1];
            const CCodeToken& y = b[j - 1];
            const int pairScore = x.mnemonic != y.mnemonic ? MISMATCH
                                  : x.kinds == y.kinds     ? MATCH
                                                           : SIMILAR;
            // Starting from 0 lets an alignment begin at any cell and drops a stretch that has
            // cost more than it earned. The strict comparisons prefer the diagonal on a tie.
            int score = 0;
            unsigned char step = 0;
            if (previous[j - 1] + pairScore > score) {
                score = previous[j - 1] + pairScore;
                step = 1;
            }
            if (previous[j] + GAP > score) {
                score = previous[j] + GAP;
                step = 2;
            }
            if (current[j - 1] + GAP > score) {
                score = current[j - 1] + GAP;
                step = 3;
            }
            current[j] = score;
            from[i * (m + 1) + j] = step;
            if (score > best) {
                best = score;
                bestI = i;
                bestJ = j;
            }
        }
        std::swap(previous, current);
    }
    for (size_t i = bestI, j = bestJ; i > 0 && j > 0;) {
        const unsigned char step = from[i * (m + 1) + j];
        if (step == 0)
            break;
        if (step == 1) {
            // A diagonal step may bridge a mismatch between two good stretches, as 9 - 2 + 9 beats
            // 9 alone; such a pair stays -1.
            if (a[i - 1].mnemonic == b[j - 1].mnemonic)
                mapping[i - 1] = static_cast<int>(j - 1);
            --i;
            --j;
        } else if (step == 2) {
            --i;
        } else {
            --j;
        }
    }
    return mapping;
}
