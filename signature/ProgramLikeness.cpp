#include "signature/internal/ProgramLikeness.h"

#include "platform/InputLimits.h"
#include "signature/CallIndex.h"
#include "signature/MatchNarrowing.h"

#include <cstdio>
#include <optional>

namespace {

// The code of a function from its entry to its first return or jump, at most this long:
// what follows belongs to whatever the linker placed next.
constexpr size_t SAMPLE_INSTRUCTIONS = 32;
constexpr uint64_t SAMPLE_LENGTH = 64;
// Fewer fixed bytes match by chance in a large build.
constexpr size_t SAMPLE_FIXED = 12;

// Whether the function at target, as a template, is found in the new build; none when
// it tells nothing (too short, or not unique in the old build).
std::optional<bool> FoundAgain(const CRepairContext& context, uint64_t target,
                               CWorkBudget& budget) {
    const CSignatureFile& oldFile = context.oldFile;
    uint64_t length = 0;
    for (const CCodeToken& token : context.tokens->Forward(oldFile, target, SAMPLE_INSTRUCTIONS)) {
        if (length + token.length > SAMPLE_LENGTH)
            break;
        length += token.length;
        if (EndsCodeFlow(token))
            break;
    }
    if (!budget.Spend(length))
        return std::nullopt;
    const CCodeTemplate code =
        BuildCodeTemplate(oldFile.data, oldFile.size, target, length, &*context.decoder,
                          *oldFile.image, WildcardLevel::Tight);
    if (FixedBytes({code.bytes, code.mask}) < SAMPLE_FIXED)
        return std::nullopt;
    uint64_t first = 0;
    if (CMatchNarrowing(oldFile, &budget)
            .CountToTwo(code.bytes, code.mask, code.bytes.size(), first) != 1)
        return std::nullopt;
    return CMatchNarrowing(context.newFile, &budget)
               .CountToTwo(code.bytes, code.mask, code.bytes.size(), first) > 0;
}

} // namespace

std::string CProgramLikeness::Reason() const {
    char text[256];
    std::snprintf(text, sizeof text,
                  "the new build is not a build of the old one's program: it holds %zu of %zu "
                  "functions sampled from the old build unchanged (%.0f %%; builds of one "
                  "program share at least %.0f %%)",
                  found, sampled, 100 * Shared(), 100 * LEAST_SHARED);
    return text;
}

CProgramLikeness MeasureProgramLikeness(const CRepairContext& context) {
    CProgramLikeness likeness;
    const CSignatureFile& oldFile = context.oldFile;
    if (!context.tokens || !oldFile.image->IsMapped() || !context.newFile.image->IsMapped())
        return likeness;
    std::optional<CCallIndex> ownCalls;
    const CCallIndex* calls = oldFile.calls;
    if (!calls)
        calls = &ownCalls.emplace(oldFile.data, oldFile.size, *oldFile.image);
    const std::vector<uint64_t> targets = calls->CallTargets();
    // Spread over the whole code: the order of the targets is the order of the code.
    const size_t step = targets.size() / REPAIR_LIKENESS_SAMPLES + 1;
    CWorkBudget budget = CWorkBudget::ForFiles(oldFile.size + context.newFile.size);
    for (size_t k = 0; k < targets.size(); k += step) {
        const std::optional<bool> found = FoundAgain(context, targets[k], budget);
        if (budget.IsSpent())
            return likeness;
        if (!found)
            continue;
        ++likeness.sampled;
        likeness.found += *found;
    }
    likeness.decided = likeness.sampled >= CProgramLikeness::LEAST_SAMPLES;
    return likeness;
}
