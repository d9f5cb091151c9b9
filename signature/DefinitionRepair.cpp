#include "signature/DefinitionRepair.h"

#include "signature/internal/ProgramLikeness.h"
#include "signature/internal/RepairContext.h"
#include "signature/internal/RepairOutcome.h"
#include "signature/internal/RepairScorer.h"
#include "signature/internal/RepairStrategies.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Whether the k bytes from each offset are the same in both builds.
bool SameBytes(const CSignatureFile& oldFile, uint64_t oldAt, const CSignatureFile& newFile,
               uint64_t newAt, uint64_t k) {
    if (oldAt > oldFile.size || k > oldFile.size - oldAt || newAt > newFile.size ||
        k > newFile.size - newAt)
        return false;
    for (uint64_t i = 0; i < k; ++i) {
        if (oldFile.data[oldAt + i] != newFile.data[newAt + i])
            return false;
    }
    return true;
}

// An entry whose value lies k bytes past its pattern's match: the value is the place it
// stands for (a function's start). The match found again is that place only where the k
// bytes between are the old ones (padding of another length, or the tail of the function
// before, put the value elsewhere). Else, and where the match was not found surely, the
// value's place is looked for by its code, and a pattern made there stands for it without
// k; or the entry is not repaired.
CRepairResult CheckValueOffset(CRepairContext& context, const CRepairRequest& request,
                               CRepairResult result) {
    if (!request.valueOffset || *request.valueOffset <= request.oldOffset ||
        result.refusal == RepairRefusal::MalformedPattern)
        return result;
    const uint64_t k = *request.valueOffset - request.oldOffset;
    if (result.newOffset &&
        SameBytes(context.oldFile, request.oldOffset, context.newFile, *result.newOffset, k))
        return result;
    CRepairRequest atValue = request;
    atValue.oldOffset = *request.valueOffset;
    context.SetOldPlace(atValue.oldOffset);
    CRepairScorer scorer(context);
    FindByCode(context, scorer);
    CRepairResult fresh = BuildRepairResult(context, scorer, atValue, CFirstMatch{});
    if (fresh.status == RepairStatus::Repaired) {
        fresh.oldOffset = request.oldOffset;
        fresh.valueAfresh = true;
        return fresh;
    }
    if (!result.newOffset)
        return result;
    result.status = RepairStatus::NotRepaired;
    result.refusal = RepairRefusal::OffsetBytesDiffer;
    result.candidate = result.newOffset;
    result.newOffset.reset();
    result.pattern = request.patternText;
    result.uniqueInBoth = false;
    return result;
}

// The request as the ways of repair read it: a SECTION entry's START counts from its
// section's start in the new build, they from the file's.
CRepairRequest InFileTerms(const CRepairContext& context, const CRepairRequest& request) {
    CRepairRequest local = request;
    if (request.section.empty() || !context.newFile.image)
        return local;
    for (const CImageSection& section : context.newFile.image->Sections()) {
        if (section.name != request.section || section.peHeaders)
            continue;
        const uint64_t into = std::min(request.start, section.fileSize);
        local.start = section.fileOffset + (into == section.fileSize && into ? into - 1 : into);
        break;
    }
    return local;
}

// For an entry not repaired, what the report shows besides the reason: the next candidates
// and where the old pattern differs from the bytes at the best one.
CRepairResult Explain(const CRepairContext& context, const CRepairScorer& scorer,
                      const CPattern& pattern, CRepairResult result) {
    if (result.status != RepairStatus::NotRepaired || !result.candidate)
        return result;
    constexpr size_t OTHERS = 3;
    for (const auto& [offset, score] : scorer.Ranked(OTHERS + 1)) {
        if (offset != *result.candidate && result.otherCandidates.size() < OTHERS)
            result.otherCandidates.emplace_back(offset, score);
    }
    constexpr size_t MOST_DIFFERING = 16;
    const CSignatureFile& file = context.newFile;
    const uint64_t at = *result.candidate;
    for (size_t k = 0; k < pattern.Length() && result.differingBytes.size() < MOST_DIFFERING; ++k) {
        const unsigned char care = pattern.Care(k);
        if (care == 0)
            continue;
        if (at >= file.size || k >= file.size - at ||
            ((file.data[at + k] ^ pattern.bytes[k]) & care) != 0)
            result.differingBytes.push_back(static_cast<uint32_t>(k));
    }
    return result;
}

// One entry: the ways of finding its place, cheapest first, until one is sure.
CRepairResult RepairOne(CRepairContext& context, const CRepairRequest& given) {
    const CRepairRequest request = InFileTerms(context, given);
    CResult<CPattern, CPatternFailure> compiled = CompilePattern(request.patternText);
    // The second syntax's nibbles are wildcards to the ways of repair (its mask is 0 there).
    if (request.extended)
        if (CResult<CPattern, CPatternFailure> extended =
                CompileExtendedPattern(request.patternText, request.mask))
            compiled = std::move(extended);
    if (!compiled || compiled->Length() == 0) {
        CRepairResult result;
        result.name = request.name;
        result.oldOffset = request.oldOffset;
        result.pattern = request.patternText;
        result.refusal = RepairRefusal::MalformedPattern;
        return result;
    }
    const CPattern& pattern = *compiled;
    context.SetOldPlace(request.oldOffset);
    CRepairScorer scorer(context);
    CFirstMatch first;
    uint64_t found = 0;
    if (FindPattern(context.newFile.data, context.newFile.size, pattern, request.start,
                    request.forward, found))
        first.at = found;
    // An import's thunk is named by its import before any pattern: thunks differ in nothing
    // else, and the old one's pattern may now match another.
    if (context.oldIsCode && context.oldFile.image->IsMapped())
        TryImport(context, scorer);
    const std::optional<uint64_t> kept = TryUnchanged(context, scorer, request, pattern);
    first.unique = kept.has_value();
    if (!scorer.Sure())
        TryShortened(context, scorer, pattern);
    if (!scorer.Sure())
        FindByCode(context, scorer);
    CRepairResult result =
        CheckValueOffset(context, request, BuildRepairResult(context, scorer, request, first));
    if (request.valueOffset && result.status == RepairStatus::NotRepaired)
        context.SetOldPlace(request.oldOffset); // the scores are of the match's places
    return Explain(context, scorer, pattern, std::move(result));
}

// An entry of a definition repaired against another program: any place there, even its
// old pattern's own match, only looks like the old one. The best candidate stays in the
// report, for what it is.
CRepairResult NotTheSameProgram(CRepairResult result, const CRepairRequest& request,
                                const CProgramLikeness& likeness) {
    result.status = RepairStatus::NotRepaired;
    result.newOffset.reset();
    result.pattern = request.patternText;
    result.uniqueInBoth = false;
    result.refusal = RepairRefusal::AnotherProgram;
    result.shares = {likeness.oldInNew.found, likeness.oldInNew.sampled, likeness.newInOld.found,
                     likeness.newInOld.sampled};
    return result;
}

// The result's score turned into the probability that its place is right; a candidate that
// evidence contradicted, or one in another program, is right as often as such candidates are.
CRepairResult Calibrated(CRepairResult result) {
    result.score = result.confidence;
    if (!result.candidate && !result.newOffset) {
        result.confidence = 0;
        return result;
    }
    ConfidenceKind kind = ConfidenceKind::Place;
    switch (result.refusal) {
    case RepairRefusal::NeighboursDisagree:
    case RepairRefusal::AnotherFunctionThere:
    case RepairRefusal::StringsDiffer:
    case RepairRefusal::LookalikesBetweenNeighbours:
        kind = ConfidenceKind::Contradicted;
        break;
    case RepairRefusal::AnotherProgram:
        kind = ConfidenceKind::AnotherProgram;
        break;
    default:
        break;
    }
    result.confidence = CalibratedConfidence(result.score, kind);
    return result;
}

} // namespace

void FindByCode(CRepairContext& context, CRepairScorer& scorer) {
    if (!context.oldIsCode)
        return;
    if (context.oldFile.image->IsMapped())
        TryImport(context, scorer);
    if (scorer.Sure())
        return;
    TryShifted(context, scorer);
    if (scorer.Sure() || !context.oldFile.image->IsMapped()) {
        if (scorer.Count() == 0)
            TryMovedTogether(context, scorer);
        return;
    }
    std::vector<CSeed> seeds;
    TryDataAnchors(context, seeds);
    TryCalls(context, scorer, seeds);
    if (scorer.Sure())
        return;
    const size_t first = seeds.size();
    TryNeighbours(context, seeds);
    scorer.SetNeighbours(
        std::vector<CSeed>(seeds.begin() + static_cast<std::ptrdiff_t>(first), seeds.end()));
    AlignSeeds(context, scorer, seeds);
    DoubtOtherFunctions(context, scorer);
    if (!scorer.Sure())
        TryJumpSources(context, scorer);
    if (!scorer.Certain())
        TryCallSources(context, scorer);
    // A target at the same distance may be another function that the update put there: the
    // last way, for code no other way finds at all.
    if (scorer.Count() == 0)
        TryMovedTogether(context, scorer);
}

const char* RepairStatusName(RepairStatus status) {
    // With no default case, a compiler can warn when an enumerator is added but not handled here.
    switch (status) {
    case RepairStatus::Kept:
        return "kept";
    case RepairStatus::Repaired:
        return "repaired";
    case RepairStatus::NotRepaired:
        break;
    }
    return "not repaired";
}

const char* RepairRefusalCode(RepairRefusal refusal) {
    switch (refusal) {
    case RepairRefusal::None:
        break;
    case RepairRefusal::MalformedPattern:
        return "malformed-pattern";
    case RepairRefusal::NothingFound:
        return "nothing-found";
    case RepairRefusal::NothingFoundWorkLimit:
        return "nothing-found-work-limit";
    case RepairRefusal::NothingFoundRepeats:
        return "nothing-found-repeats";
    case RepairRefusal::Uncertain:
        return "uncertain";
    case RepairRefusal::UncertainRepeats:
        return "uncertain-repeats";
    case RepairRefusal::UncertainLookalikes:
        return "uncertain-lookalikes";
    case RepairRefusal::NoPatternFromStart:
        return "no-pattern-from-start";
    case RepairRefusal::LineTooLong:
        return "line-too-long";
    case RepairRefusal::AnotherProgram:
        return "another-program";
    case RepairRefusal::OffsetBytesDiffer:
        return "offset-bytes-differ";
    case RepairRefusal::NeighboursDisagree:
        return "neighbours-disagree";
    case RepairRefusal::AnotherFunctionThere:
        return "another-function-there";
    case RepairRefusal::StringsDiffer:
        return "strings-differ";
    case RepairRefusal::LookalikesBetweenNeighbours:
        return "lookalikes-between-neighbours";
    }
    return "";
}

const char* RepairMethodName(RepairMethod method) {
    switch (method) {
    case RepairMethod::None:
        break;
    case RepairMethod::Unchanged:
        return "unchanged";
    case RepairMethod::Shortened:
        return "shortened";
    case RepairMethod::Shifted:
        return "shifted";
    case RepairMethod::Wildcarded:
        return "wildcarded";
    case RepairMethod::DataAnchor:
        return "data anchor";
    case RepairMethod::CallTarget:
        return "call target";
    case RepairMethod::Alignment:
        return "alignment";
    }
    return "none";
}

std::vector<CRepairResult> RepairPatterns(const CSignatureFile& oldFile,
                                          const CSignatureFile& newFile,
                                          const std::vector<CRepairRequest>& requests,
                                          const CRepairOptions& options) {
    CRepairContext context(oldFile, newFile, options);
    std::vector<CRepairResult> results;
    results.reserve(requests.size());
    const CProgramLikeness likeness =
        requests.empty() ? CProgramLikeness{} : MeasureProgramLikeness(context);
    if (options.progress)
        options.progress(0, requests.size());
    // In another program no entry is repaired, whatever its calls say.
    context.followCalls = !likeness.Unrelated();
    for (const CRepairRequest& request : requests) {
        if (options.cancelled && options.cancelled()) {
            CRepairResult skipped;
            skipped.name = request.name;
            skipped.oldOffset = request.oldOffset;
            skipped.pattern = request.patternText;
            skipped.refusal = RepairRefusal::NothingFound;
            results.push_back(std::move(skipped));
            continue;
        }
        CRepairResult result = RepairOne(context, request);
        results.push_back(Calibrated(likeness.Unrelated()
                                         ? NotTheSameProgram(std::move(result), request, likeness)
                                         : std::move(result)));
        if (options.progress)
            options.progress(results.size(), requests.size());
    }
    return results;
}
