/*
 * Looks for the old pattern in the new build, whole or in parts, and hands the places found to the
 * scorer. A part's match is moved back by its offset in the pattern, so that scores are for the
 * pattern's start.
 */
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
    // At the minimum length, a shorter part could not hold enough fixed bytes.
    const size_t n = pattern.Length();
    // A part matches wherever the whole pattern does: when that is more than once in
    // the old build, no part is unique there.
    if (n <= REPAIR_MIN_FIXED || CMatchNarrowing(context.oldFile, &context.budget)
                                     .MoreThanOnce(pattern.bytes, pattern.mask, n))
        return;
    unsigned found = 0;
    for (size_t length = n - 1; length >= REPAIR_MIN_FIXED && found < 2; --length) {
        for (size_t from = 0; from + length <= n && found < 2; ++from) {
            // Each part tried costs one unit, even if skipped below.
            if (!context.budget.Spend(1))
                return;
            CPattern part = Slice(pattern, from, from + length);
            // A wildcard at an edge adds nothing to identify the place; the part without it gets
            // its own turn at a shorter length.
            if (FixedBytes(part) < REPAIR_MIN_FIXED || !part.mask.front() || !part.mask.back())
                continue;
            uint64_t first = 0;
            if (CountMatches(context.oldFile, part, first, &context.budget) != 1 ||
                first != context.oldOffset + from)
                continue;
            std::optional<uint64_t> at = UniqueMatch(context.newFile, part, &context.budget);
            // Keeps the subtraction from wrapping below zero. A part taken from byte 3 and found
            // at 0x1003 gives 0x1000.
            if (at && *at >= from) {
                scorer.Add(*at - from, RepairMethod::Shortened, true);
                ++found;
            }
        }
    }
}
