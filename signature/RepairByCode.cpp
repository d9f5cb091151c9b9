#include "platform/InputLimits.h"
#include "signature/MatchNarrowing.h"
#include "signature/internal/RepairStrategies.h"

namespace {

constexpr size_t SHIFT_INSTRUCTIONS = 8;
constexpr uint64_t SHIFT_LENGTH = 48;
constexpr uint64_t MOVED_LENGTH = 64;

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

// Where a block of code moved as a whole (libraries' template instances, a file's functions),
// the calls and jumps between its functions keep their displacements, while twins (one
// template instantiated for two types) have the same code but call or jump to their own
// twin functions, at another distance. So the old code from the place with tight wildcards
// but its relative targets kept, as short as it is unique in both builds and holding one
// such target at least, is the place's own code where every other template finds twins.
void TryMovedTogether(CRepairContext& context, CRepairScorer& scorer) {
    const CSignatureFile& oldFile = context.oldFile;
    const uint64_t place = context.oldOffset;
    CWorkBudget* budget = &context.budget;
    if (!budget->Spend(MOVED_LENGTH))
        return;
    CCodeTemplate code = BuildCodeTemplate(oldFile.data, oldFile.size, place, MOVED_LENGTH,
                                           &*context.decoder, *oldFile.image, WildcardLevel::Tight);
    // The end of the first instruction whose relative target is kept.
    unsigned firstKept = 0;
    unsigned from = 0;
    for (unsigned end : code.ends) {
        const CDecodedInstruction instruction = context.decoder->Decode(
            oldFile.data + place + from, static_cast<size_t>(oldFile.size - place - from));
        for (const CInstructionField& field : instruction.fields) {
            if (field.kind != FieldKind::RelativeTarget || from + field.offset + field.size > end)
                continue;
            std::fill_n(code.mask.begin() + from + field.offset, field.size, 1);
            if (!firstKept)
                firstKept = end;
        }
        from = end;
    }
    if (!firstKept)
        return;
    CMatchNarrowing narrowing(oldFile, budget);
    for (unsigned end : code.ends) {
        if (end < firstKept)
            continue;
        const CPattern pattern = TemplatePrefix(code, end);
        if (FixedBytes(pattern) < REPAIR_MIN_FIXED + 2)
            continue;
        uint64_t first = 0;
        const unsigned inOld = CountMatches(oldFile, pattern, first, budget);
        if (inOld == 0 || budget->IsSpent())
            return;
        if (inOld > 1)
            continue;
        const unsigned inNew = CountMatches(context.newFile, pattern, first, budget);
        if (inNew == 0)
            return;
        if (inNew == 1) {
            scorer.Add(first, RepairMethod::Shifted, true);
            return;
        }
    }
}
