#include "signature/internal/RepairOutcome.h"

#include "signature/PatternText.h"
#include "signature/SignatureMaker.h"

#include <cinttypes>
#include <cstdio>

namespace {

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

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
            result.detail = "no corresponding place found before the work limit: the bytes "
                            "around the old place repeat too often to tell places apart";
        else if (CRepairScorer::Repeats(context.oldFile, context.oldOffset))
            result.detail = "no corresponding place found: the bytes around the old place "
                            "repeat, so neither its pattern nor its code tells places apart";
        else
            result.detail = "no corresponding place found";
        return result;
    }
    result.method = method;
    if (result.confidence < context.options.minConfidence) {
        result.detail = "the best candidate, " + Hex(*best) + ", is not certain";
        if (CRepairScorer::Repeats(context.oldFile, context.oldOffset) ||
            CRepairScorer::Repeats(context.newFile, *best))
            result.detail += ": the bytes around it repeat, so other places are as likely";
        else if (scorer.DoubtedByLookalikes())
            result.detail += ": functions near the old place look as alike in the old build, "
                             "so their new places are as likely";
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
        result.detail =
            "no pattern finds " + Hex(*best) + " from the entry's START in its direction";
        return result;
    }
    result.pattern = std::move(pattern);
    result.status = RepairStatus::Repaired;
    result.newOffset = *best;
    return result;
}
