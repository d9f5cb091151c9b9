#pragma once

// The phases of one search run, each a function over the run's own state. Run calls
// them in this order; tests, benchmarks and fuzzers call them one by one.
#include "definition/ValueEntry.h"
#include "engine/SearchEngine.h"
#include "engine/internal/NameIndex.h"
#include "engine/internal/ReferenceMatrix.h"
#include "engine/internal/TargetReader.h"
#include "image/ExecutableImage.h"
#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Everything the phases of one run share. It is made for the run and dies with it:
// nothing of one target can reach the next.
struct CSearchRun {
    std::span<CValueEntry> entries; // borrowed; the run writes nothing into them but values
    std::string_view format;
    std::string_view workFilePath = CSearchEngine::DEFAULT_WORK_FILE;
    bool digestWanted = false;
    // Going on past failed entries (CSearchEngine::SetKeepGoing), and the names of the
    // entries whose values are withheld.
    bool keepGoing = false;
    bool nearestWanted = false; // see CSearchEngine::SetNearestWanted
    std::span<const std::string> withheld;
    // A checking run's findings (see CSearchEngine::Run); borrowed, null in a plain run.
    std::vector<CPatternFinding>* findings = nullptr;

    // The definition's syntax (2: its patterns, sections, fallbacks and functions), and
    // how the target's headers are read for sections and addresses.
    int syntax = 1;
    CImageReading reading;
    std::optional<CExecutableImage> image; // the target's headers, read at the first need
    // A checking run's expectations (see CSearchEngine::Run); borrowed, null otherwise.
    std::vector<CExpectationFinding>* expectations = nullptr;

    CNameIndex names;               // built with the reference graph
    CReferenceMatrix matrix;        // the reference graph
    CTargetReader target;           // set once the reference graph stands
    std::optional<std::string> md5; // the target's digest, once taken

    // In runs that keep going: per entry, whether it is left unresolved (it failed, is
    // withheld or needs such an entry), and the first failure, the one a run that stops
    // at it reports.
    std::vector<uint8_t> leftUnresolved;
    std::optional<CSearchFailure> firstFailure;
    bool anyWithheld = false;
};

using CPhaseResult = CResult<void, CSearchFailure>;

// Indexes the names, scans every expression for the names it uses and records which
// entry needs which; refuses unknown names (NameNotFound) and loops (ReferenceLoop).
CPhaseResult BuildReferenceGraph(CSearchRun& run);
// Gives every PATTERN entry the offset of its first match, in one pass over the
// target; when the digest will be wanted, digests the target beside it (on a thread of
// its own) or from the bytes the search reads.
CPhaseResult FindPatterns(CSearchRun& run);
// Computes every other entry, the entries it needs first.
CPhaseResult ComputeValues(CSearchRun& run);
// An entry's rebuilt expression evaluated in the run's syntax: with the second syntax's
// functions over the run's target, whose failures name the function.
CResult<uint64_t, CSearchFailure> EvaluateEntryExpression(CSearchRun& run, int index,
                                                          const std::string& expression);
// A checking run of the second syntax: evaluates every EXPECT of the entries, in entry
// order, once the values are computed.
void CheckExpectations(CSearchRun& run);
// Expands the template into the result text, staged through the work file.
CResult<std::string, CSearchFailure> FormatOutput(CSearchRun& run);

// In a run that keeps going: whether the entry is left unresolved.
inline bool IsLeftUnresolved(const CSearchRun& run, int index) {
    return run.keepGoing && run.leftUnresolved[static_cast<size_t>(index)] != 0;
}
// In a run that keeps going: leaves the entry unresolved, remembering the failure when
// it is the first; returns the failure for the entry's users to pass on.
CPhaseResult LeaveUnresolved(CSearchRun& run, int index, const CSearchFailure& failure);
// The same for an entry that only needs one left unresolved: no failure of its own.
CPhaseResult LeaveUnresolved(CSearchRun& run, int index);

// The target's headers, read through the run's target at the first call; a file that is
// neither PE nor ELF, or whose headers lie, maps nothing and has no sections.
const CExecutableImage& TargetImage(CSearchRun& run);

// The MD5 digest of the whole target, read a piece at a time.
std::string DigestTarget(const CTargetReader& target);
// The run's digest of its target, taken at the first request.
const std::string& TargetMd5(CSearchRun& run);

// The phases' way of failing: the code and its detail.
inline Failure<CSearchFailure> SearchFailure(SearchError code, std::string_view detail = {}) {
    return Failure(CSearchFailure{code, std::string(detail)});
}

// A run with the engine's settings over the entries; its target is not yet set.
CSearchRun StartRun(const CSearchEngine& engine, std::span<CValueEntry> entries);
// The four phases in order; the run takes its target on only once the reference graph
// stands. The first failure ends the run, unless the run keeps going: then the patterns
// and values are all taken, and the first failure is reported after them. A checking run
// searches the patterns even when the reference graph fails.
CSearchEngine::CRunResult RunSearch(CSearchRun& run, const CTargetReader& target);
