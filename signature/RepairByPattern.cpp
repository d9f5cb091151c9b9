#include "signature/MatchNarrowing.h"
#include "signature/internal/RepairStrategies.h"

namespace {

// Takes the half-open range from..to, which must lie within the pattern.
CPattern Slice(const CPattern& pattern, size_t from, size_t to) {
    CPattern part;
    part.bytes.assign(pattern.bytes.begin() + from, pattern.bytes.begin() + to);
    part.mask.assign(pattern.mask.begin() + from, pattern.mask.begin() + to);
    return part;
}

// Which bytes of the old pattern, at the old place, change when the code moves: branch
// targets, rip-relative displacements, addresses and relocated bytes. Part of such a field
// that still matches in the new build matches by chance (the low bytes of a call to a
// function that moved a little); the whole field matching means the code and what it
// points at moved together.
std::vector<bool> MovingBytes(const CRepairContext& context, size_t length) {
    std::vector<bool> moving(length, false);
    if (!context.oldIsCode)
        return moving;
    const CSignatureFile& oldFile = context.oldFile;
    // Room for the last instruction to end past the pattern.
    constexpr uint64_t LONGEST_INSTRUCTION = 15;
    const CCodeTemplate code = BuildCodeTemplate(oldFile.data, oldFile.size, context.oldOffset,
                                                 length + LONGEST_INSTRUCTION, &*context.decoder,
                                                 *oldFile.image, WildcardLevel::Tight);
    for (size_t k = 0; k < length && k < code.mask.size(); ++k)
        moving[k] = !code.mask[k];
    return moving;
}

// Whether a part [from, to) begins or ends inside a field that moves.
bool CutsMovingField(const std::vector<bool>& moving, size_t from, size_t to) {
    return (from > 0 && moving[from - 1] && moving[from]) ||
           (to < moving.size() && moving[to - 1] && moving[to]);
}

} // namespace

std::optional<uint64_t> TryUnchanged(CRepairContext& context, CRepairScorer& scorer,
                                     const CRepairRequest& request, const CPattern& pattern) {
    const CSignatureFile& newFile = context.newFile;
    uint64_t found = 0;
    // The match found from the request's start counts only if the pattern is also unique in the
    // new build.
    if (!FindPattern(newFile.data, newFile.size, pattern, request.start, request.forward, found) ||
        !UniqueMatch(newFile, pattern, &context.budget))
        return std::nullopt;
    scorer.Add(found, RepairMethod::Unchanged, true);
    return found;
}

// Parts of the old pattern, the longest first, that still identify the old place.
void TryShortened(CRepairContext& context, CRepairScorer& scorer, const CPattern& pattern) {
    const size_t n = pattern.Length();
    // A part matches wherever the whole pattern does: when that is more than once in
    // the old build, no part is unique there.
    if (n <= REPAIR_MIN_FIXED || CMatchNarrowing(context.oldFile, &context.budget)
                                     .MoreThanOnce(pattern.bytes, pattern.mask, n))
        return;
    const std::vector<bool> moving = MovingBytes(context, n);
    unsigned found = 0;
    for (size_t length = n - 1; length >= REPAIR_MIN_FIXED && found < 2; --length) {
        for (size_t from = 0; from + length <= n && found < 2; ++from) {
            if (!context.budget.Spend(1))
                return;
            CPattern part = Slice(pattern, from, from + length);
            if (FixedBytes(part) < REPAIR_MIN_FIXED || !part.mask.front() || !part.mask.back() ||
                CutsMovingField(moving, from, from + length))
                continue;
            uint64_t first = 0;
            if (CountMatches(context.oldFile, part, first, &context.budget) != 1 ||
                first != context.oldOffset + from)
                continue;
            std::optional<uint64_t> at = UniqueMatch(context.newFile, part, &context.budget);
            if (at && *at >= from) {
                scorer.Add(*at - from, RepairMethod::Shortened, true);
                ++found;
            }
        }
    }
}
