#include "signature/internal/ProgramLikeness.h"

#include "platform/InputLimits.h"
#include "signature/CallIndex.h"
#include "signature/MatchNarrowing.h"

#include <optional>

namespace {

// Whether the function at target in one build, from its entry to its first return or
// jump, is found in the other; none when it tells nothing (too short, or not unique in
// its own build).
std::optional<bool> FoundAgain(const CRepairContext& context, const CSignatureFile& from,
                               const CSignatureFile& in, uint64_t target, CWorkBudget& budget) {
    const std::optional<CPattern> head = context.FunctionHead(from, target, budget);
    if (!head)
        return std::nullopt;
    uint64_t first = 0;
    return CMatchNarrowing(in, &budget).CountToTwo(head->bytes, head->mask, head->Length(), first) >
           0;
}

// The share of the functions called in from that in holds; false when the budget ran out.
bool MeasureShare(const CRepairContext& context, const CSignatureFile& from,
                  const CSignatureFile& in, CWorkBudget& budget, CCodeShare& share) {
    std::optional<CCallIndex> ownCalls;
    const CCallIndex* calls = from.calls;
    if (!calls)
        calls = &ownCalls.emplace(from.data, from.size, *from.image);
    // Spread over the whole code: the order of the targets is the order of the code.
    for (uint64_t target : calls->CallTargets(REPAIR_LIKENESS_SAMPLES)) {
        const std::optional<bool> found = FoundAgain(context, from, in, target, budget);
        if (budget.IsSpent())
            return false;
        if (!found)
            continue;
        ++share.sampled;
        share.found += *found;
    }
    return true;
}

} // namespace

bool CProgramLikeness::Unrelated() const {
    // A side with few functions tells nothing either way.
    bool decided = false;
    for (const CCodeShare* share : {&oldInNew, &newInOld}) {
        if (share->sampled < LEAST_SAMPLES)
            continue;
        if (share->Shared() >= LEAST_SHARED)
            return false;
        decided = true;
    }
    return measured && decided;
}

CProgramLikeness MeasureProgramLikeness(const CRepairContext& context) {
    CProgramLikeness likeness;
    const CSignatureFile& oldFile = context.oldFile;
    const CSignatureFile& newFile = context.newFile;
    if (!context.tokens || !oldFile.image->IsMapped() || !newFile.image->IsMapped())
        return likeness;
    CWorkBudget budget = CWorkBudget::ForFiles(oldFile.size + newFile.size);
    likeness.measured = MeasureShare(context, oldFile, newFile, budget, likeness.oldInNew) &&
                        MeasureShare(context, newFile, oldFile, budget, likeness.newInOld);
    return likeness;
}
