#include "signature/internal/RepairOutcome.h"

#include "signature/internal/RepairEvidence.h"

#include "signature/PatternText.h"
#include "signature/SignatureMaker.h"

#include <algorithm>

namespace {

// A pattern for the new place made with make's logic: unique in both builds where it
// can be, else in the new one; it must find the place from the entry's START in its
// direction, so that one VALUE line holds it. Empty when none does.
std::string PatternAt(const CRepairContext& context, const CRepairRequest& request, uint64_t at,
                      bool& uniqueInBoth) {
    const CSignatureFile& newFile = context.newFile;
    CMakeOptions make;
    make.arch = context.IsCode(newFile, at) ? context.options.arch : std::nullopt;
    // Up to four tries: 64 bytes for both builds, 64 for the new one, 256 for both, 256 for the
    // new one. A pattern of at most 64 bytes that is unique only in the new build therefore wins
    // over a longer one unique in both.
    for (uint64_t maxLength : {uint64_t{64}, uint64_t{256}}) {
        for (bool both : {true, false}) {
            make.maxLength = maxLength;
            make.also.clear();
            if (both)
                make.also.push_back(&context.oldFile);
            CMakeResult made = MakeSignature(newFile, at, make);
            // MakeSignature may settle for a start before the place or for code that refers to it.
            // Such a pattern does not match at the place itself, so the next try follows.
            if (!made || made->start != at || made->throughReference)
                continue;
            uint64_t found = 0;
            // A pattern unique in the file can still lie on the side of START that the entry's
            // search never reaches.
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

namespace {

// What names a place as surely as a jump to it, and by its import (CRepairScorer::NamedStrength).
constexpr int NAMED_BY_JUMP = 3;
constexpr int NAMED_BY_IMPORT = 5;

// Whether the old pattern's first match is confirmed as the entry's place by its code: as
// alike as a sure place, of the old place's kind (a function's start for a function's
// start), not in code that repeats, and no other place named more strongly; a match that
// is not the only one also by the functions around it, which must lie around it (another
// match may be a clone, as alike), and by its strings.
bool FirstMatchConfirmed(CRepairContext& context, const CRepairScorer& scorer,
                         const CFirstMatch& first, std::optional<uint64_t> best) {
    const uint64_t at = *first.at;
    if (scorer.Likeness(at) < CRepairScorer::SURE || CRepairScorer::Repeats(context.newFile, at) ||
        CRepairScorer::Repeats(context.oldFile, context.oldOffset))
        return false;
    if (context.oldIsFunctionStart && context.AsOldKindOfPlace(at) != at)
        return false;
    if (best && scorer.NamedStrength(*best) > scorer.NamedStrength(at))
        return false;
    if (first.unique)
        return true;
    // Bytes that are no image's code have no functions around them to tell.
    const CNeighbourOrder order = MeasureNeighbourOrder(context, at);
    return (!order.measured || order.Supports()) && !CompareStrings(context, at).Contradicts();
}

// Whether a place less alike than a certain one (a function an update changed) is
// confirmed by evidence the way that found it does not give: it is at least CONFIRMABLE
// alike, has no rival and is not doubted (its confidence is its score), it is a function's
// start where the old place was, functions around the old place found again by their own
// code lie on both sides of it and moved with it, none against it, and the strings and the
// data its code refers to do not contradict it. Code moves in blocks: what changed between
// two unchanged neighbours is still the function that stood between them.
bool ConfirmedByItsPlace(CRepairContext& context, const CRepairScorer& scorer, double confidence,
                         uint64_t best) {
    const std::vector<std::pair<uint64_t, double>> top = scorer.Ranked(1);
    if (confidence < CRepairScorer::CONFIRMABLE || top.empty() || top.front().first != best ||
        confidence < top.front().second || !context.oldIsFunctionStart ||
        CRepairScorer::Repeats(context.oldFile, context.oldOffset) ||
        CRepairScorer::Repeats(context.newFile, best))
        return false;
    const CNeighbourOrder order = MeasureNeighbourOrder(context, best);
    if (order.holdsAnother || order.found > order.beforeFirm + order.afterFirm ||
        order.beforeFirm == 0 || order.afterFirm == 0)
        return false;
    return !CompareStrings(context, best).Contradicts() &&
           !CompareData(context, context.oldFile, context.oldOffset, context.newFile, best)
                .Contradicts();
}

} // namespace

CRepairResult BuildRepairResult(CRepairContext& context, const CRepairScorer& scorer,
                                const CRepairRequest& request, const CFirstMatch& first) {
    CRepairResult result;
    result.name = request.name;
    result.oldOffset = request.oldOffset;
    result.pattern = request.patternText;
    RepairMethod method = RepairMethod::None;
    std::optional<uint64_t> best = scorer.Best(result.confidence, method);
    if (first.at && best != first.at && FirstMatchConfirmed(context, scorer, first, best)) {
        best = first.at;
        method = RepairMethod::Unchanged;
        result.confidence = 0.3 + 0.7 * scorer.Likeness(*first.at);
    }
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
    if (result.confidence < context.minScore &&
        ConfirmedByItsPlace(context, scorer, result.confidence, *best))
        result.confidence = CRepairScorer::ConfirmedScore(1.0, scorer.Likeness(*best));
    if (result.confidence < context.minScore) {
        result.refusal = RepairRefusal::Uncertain;
        if (CRepairScorer::Repeats(context.oldFile, context.oldOffset) ||
            CRepairScorer::Repeats(context.newFile, *best))
            result.refusal = RepairRefusal::UncertainRepeats;
        else if (scorer.DoubtedByLookalikes())
            result.refusal = RepairRefusal::UncertainLookalikes;
        return result;
    }
    // Evidence that the way that found the place does not give. The functions around the
    // old place, found again by their own code, lie around the place too and moved about
    // as far, for a place that the old pattern does not find as its only match (a function
    // the old pattern still finds alone may have been moved on its own, but never to where
    // another old function went); and the strings its code refers to are the old code's.
    // An import's thunk named by its import is as alone as such a match: one to an import.
    const bool alone =
        (best == first.at && first.unique) || scorer.NamedStrength(*best) == NAMED_BY_IMPORT;
    const CNeighbourOrder order = MeasureNeighbourOrder(context, *best);
    result.evidenceFor = order.agree;
    result.evidenceAgainst = order.disagree;
    if (order.holdsAnother || (!alone && order.Contradicts())) {
        result.refusal = order.holdsAnother ? RepairRefusal::AnotherFunctionThere
                                            : RepairRefusal::NeighboursDisagree;
        return result;
    }
    // A function the old pattern still finds alone may have had a message changed, but
    // never the function it calls through an import.
    const CStringEvidence strings = CompareStrings(context, *best);
    if (strings.ImportsContradict() || (!alone && strings.Contradicts())) {
        result.refusal = RepairRefusal::StringsDiffer;
        result.evidenceFor = strings.same;
        result.evidenceAgainst = strings.other;
        return result;
    }
    // Lookalikes of the old code between the neighbours (a family of functions made from
    // one template, a clone an update added) are told apart by the neighbours' order, by
    // a jump or calls that name the place, or by the imports its code calls; never by the
    // bytes after the code, which belong to whatever function follows it.
    const bool importNames = strings.importsSame > 0 && strings.importsOther == 0;
    const CLookalikeOrder lookalikes = CompareLookalikes(context, *best, order);
    if (!importNames && scorer.NamedStrength(*best) < NAMED_BY_JUMP &&
        lookalikes.Contradicts(best == first.at, request.forward)) {
        result.refusal = RepairRefusal::LookalikesBetweenNeighbours;
        result.evidenceFor = lookalikes.oldCount;
        result.evidenceAgainst = lookalikes.newCount;
        return result;
    }
    if (first.unique && first.at == best) {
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
