#include "platform/InputLimits.h"
#include "signature/internal/RepairStrategies.h"

#include <algorithm>
#include <map>

// Unchanged code near the old place, found again in the new build.
void TryNeighbours(CRepairContext& context, std::vector<CSeed>& seeds) {
    const CSignatureFile& oldFile = context.oldFile;
    const uint64_t place = context.oldOffset;
    std::vector<CCodeToken> around = context.tokens->Range(
        oldFile, place - std::min(place, REPAIR_ANCHOR_REACH), place + REPAIR_ANCHOR_REACH, place);
    constexpr size_t STEP = 6;
    for (size_t k = 0; k < around.size() && !context.budget.IsSpent(); k += STEP) {
        if (std::optional<uint64_t> at =
                FindCode(context, around[k].offset, WildcardLevel::Loose, 48))
            seeds.push_back({around[k].offset, *at, RepairMethod::Alignment});
    }
    // The same place in the code section, for code with no anchor at all.
    const CImageSection* oldCode = oldFile.image->MappingAtOffset(place);
    if (oldCode && context.newFile.image->IsMapped()) {
        for (const CImageSection& mapping : context.newFile.image->Mappings()) {
            if (!mapping.executable)
                continue;
            const uint64_t at = mapping.fileOffset + (place - oldCode->fileOffset);
            if (mapping.HoldsOffset(at))
                seeds.push_back({place, at, RepairMethod::Alignment});
            break;
        }
    }
}

// Aligns the old code around the place with the new code around the seed and maps the
// place across.
void AlignSeed(CRepairContext& context, CRepairScorer& scorer, const CSeed& seed, bool exact) {
    const uint64_t place = context.oldOffset;
    const int64_t shift =
        static_cast<int64_t>(seed.newAnchor) - static_cast<int64_t>(seed.oldAnchor);
    const int64_t predicted = static_cast<int64_t>(place) + shift;
    if (predicted < 0)
        return;
    const uint64_t from = place - std::min(place, REPAIR_ALIGN_REACH);
    std::vector<CCodeToken> oldCode =
        context.tokens->Range(context.oldFile, from, place + REPAIR_ALIGN_REACH, place);
    const uint64_t center = static_cast<uint64_t>(predicted);
    const uint64_t reach = REPAIR_ALIGN_REACH + REPAIR_ALIGN_SLACK;
    std::vector<CCodeToken> newCode = context.tokens->Range(
        context.newFile, center - std::min(center, reach), center + reach, seed.newAnchor);
    auto at = std::find_if(oldCode.begin(), oldCode.end(),
                           [&](const CCodeToken& t) { return t.offset == place; });
    if (at == oldCode.end() ||
        !context.budget.Spend(static_cast<uint64_t>(oldCode.size()) * newCode.size()))
        return;
    std::vector<int> mapping = AlignSequences(oldCode, newCode);
    const int j = mapping[static_cast<size_t>(at - oldCode.begin())];
    // Code before a function's entry is another function's, which moves on its own.
    const bool fromCodeBefore = context.oldIsFunctionStart && seed.oldAnchor < place;
    if (exact && context.oldIsFunctionStart && !fromCodeBefore)
        scorer.AddOwnCodeShift(shift);
    if (j < 0)
        return;
    // A unique pattern a few instructions away says where the place went: an alignment
    // that maps it much further has matched other code that looks alike (landing pads,
    // one after another, each a move and a call).
    const uint64_t mapped = newCode[static_cast<size_t>(j)].offset;
    const uint64_t astray = mapped > center ? mapped - center : center - mapped;
    if (exact && astray > CRepairScorer::OWN_CODE_SLACK)
        return;
    // The same distance into the code section is a guess, not an anchor.
    const bool guess = seed.oldAnchor == place && seed.method == RepairMethod::Alignment;
    if (astray <= CRepairScorer::OWN_CODE_SLACK && !guess)
        scorer.AddPlacedByAnchor(mapped, seed.method, exact, fromCodeBefore);
    else
        scorer.Add(mapped, seed.method, exact, fromCodeBefore);
}

// A place that only the code before the entry backs is where the function before it
// went. When the function there is another one of the old build, found there by its own
// code at another entry, it is that function's new place, not this one's.
void DoubtOtherFunctions(CRepairContext& context, CRepairScorer& scorer) {
    if (!context.oldIsFunctionStart)
        return;
    for (uint64_t candidate : scorer.BackedByCodeBefore()) {
        const std::optional<CPattern> head =
            context.FunctionHead(context.newFile, candidate, context.budget);
        const std::optional<uint64_t> home =
            head ? UniqueMatch(context.oldFile, *head, &context.budget) : std::nullopt;
        if (home && *home != context.oldOffset && context.IsEntryPoint(context.oldFile, *home))
            scorer.SetAnotherOldFunction(candidate);
    }
}

// Each seed's shift once, up to the limit (a lower one for a call or jump followed back).
void AlignSeeds(CRepairContext& context, CRepairScorer& scorer, const std::vector<CSeed>& seeds) {
    std::map<int64_t, bool> tried;
    size_t aligned = 0;
    const size_t limit = context.followingReferences ? REPAIR_MAX_FOLLOWED_SEEDS : REPAIR_MAX_SEEDS;
    for (const CSeed& seed : seeds) {
        const int64_t shift =
            static_cast<int64_t>(seed.newAnchor) - static_cast<int64_t>(seed.oldAnchor);
        if (tried[shift] || aligned == limit)
            continue;
        tried[shift] = true;
        ++aligned;
        AlignSeed(context, scorer, seed, false);
    }
}
