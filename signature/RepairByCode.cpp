#include "platform/InputLimits.h"
#include "signature/internal/RepairStrategies.h"

namespace {

constexpr size_t SHIFT_INSTRUCTIONS = 8;
constexpr uint64_t SHIFT_LENGTH = 48;

} // namespace

// The old code from the place, and from instructions near it, with fewer or more
// wildcards. A match from another instruction is mapped to the place by alignment, since
// the instructions between may have changed in length.
void TryShifted(CRepairContext& context, CRepairScorer& scorer) {
    const uint64_t place = context.oldOffset;
    if (std::optional<uint64_t> at = FindCode(context, place, WildcardLevel::Loose, SHIFT_LENGTH))
        scorer.Add(*at, RepairMethod::Wildcarded, true);
    for (uint64_t start : InstructionStarts(context, place, SHIFT_INSTRUCTIONS)) {
        if (context.budget.IsSpent())
            return;
        for (WildcardLevel level : {WildcardLevel::Tight, WildcardLevel::Loose}) {
            std::optional<uint64_t> at = FindCode(context, start, level, SHIFT_LENGTH);
            if (!at)
                continue;
            AlignSeed(
                context, scorer,
                {start, *at,
                 level == WildcardLevel::Tight ? RepairMethod::Shifted : RepairMethod::Wildcarded},
                true);
            break;
        }
    }
}
