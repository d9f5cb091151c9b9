#include "signature/internal/RepairOutcome.h"

#include "signature/PatternText.h"
#include "signature/SignatureMaker.h"

#include <cinttypes>
#include <cstdio>

namespace {

// A pattern for the new place made with make's logic: unique in both builds where it
// can be, else in the new one; it must find the place from the entry's START in its
// direction, so that one VALUE line holds it. Empty when none does.
std::string PatternAt(const CRepairContext& context, const CRepairRequest& request, uint64_t at,
                      bool& uniqueInBoth) {
    const CSignatureFile& newFile = context.newFile;
    CMakeOptions make;
    make.arch = context.IsCode(newFile, at) ? context.options.arch : std::nullopt;
    for (uint64_t maxLength : {uint64_t{64}, uint64_t{256}}) {
        for (bool both : {true, false}) {
            make.maxLength = maxLength;
            make.also.clear();
            if (both)
                make.also.push_back(&context.oldFile);
            CMakeResult made = MakeSignature(newFile, at, make);
            if (!made || made->start != at || made->throughReference)
                continue;
            uint64_t found = 0;
            if (!FindPattern(newFile.data, newFile.size, made->pattern, request.start,
                             request.forward, found) ||
                found != at)
                continue;
            uniqueInBoth = !made->otherStarts.empty();
            return PatternLine(made->pattern, PatternStyle::Wib);
        }
    }
    return {};
}

} // namespace

CRepairResult BuildRepairResult(const CRepairContext& context, const CRepairScorer& scorer,
                                const CRepairRequest& request, std::optional<uint64_t> kept) {
    CRepairResult result;
    result.name = request.name;
    result.oldOffset = request.oldOffset;
    result.pattern = request.patternText;
    RepairMethod method = RepairMethod::None;
    std::optional<uint64_t> best = scorer.Best(result.confidence, method);
    result.candidate = best;
    if (!best) {
        if (context.budget.IsSpent())
            result.refusal = RepairRefusal::NothingFoundWorkLimit;
        else if (CRepairScorer::Repeats(context.oldFile, context.oldOffset))
            result.refusal = RepairRefusal::NothingFoundRepeats;
        else
            result.refusal = RepairRefusal::NothingFound;
        return result;
    }
    result.method = method;
    if (result.confidence < context.options.minConfidence) {
        result.refusal = RepairRefusal::Uncertain;
        if (CRepairScorer::Repeats(context.oldFile, context.oldOffset) ||
            CRepairScorer::Repeats(context.newFile, *best))
            result.refusal = RepairRefusal::UncertainRepeats;
        else if (scorer.DoubtedByLookalikes())
            result.refusal = RepairRefusal::UncertainLookalikes;
        return result;
    }
    if (kept && *kept == *best) {
        result.status = RepairStatus::Kept;
        result.method = RepairMethod::Unchanged;
        result.newOffset = *best;
        result.uniqueInBoth = true;
        return result;
    }
    std::string pattern = PatternAt(context, request, *best, result.uniqueInBoth);
    if (pattern.empty()) {
        result.refusal = RepairRefusal::NoPatternFromStart;
        return result;
    }
    result.pattern = std::move(pattern);
    result.status = RepairStatus::Repaired;
    result.newOffset = *best;
    return result;
}
