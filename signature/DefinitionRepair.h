#pragma once

#include "signature/ConfidenceCalibration.h"
#include "signature/InstructionDecoder.h"
#include "signature/SignatureFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A PATTERN entry of a definition that works on the old build.
struct CRepairRequest {
    std::string name;
    std::string patternText; // its VALUE
    uint64_t start = 0;
    bool forward = true;
    uint64_t oldOffset = 0; // its value on the old build
    // A definition of the second syntax: its pattern forms, and the entry's MASK.
    bool extended = false;
    std::string mask = {};
    std::string section = {}; // its SECTION: START counts from that section's start
    // An entry computed as this one's match and a constant (NAME_Match+k): its name and
    // its value on the old build, the place the pattern stands for.
    std::string valueName = {};
    std::optional<uint64_t> valueOffset = {};
};

enum class RepairStatus { Kept, Repaired, NotRepaired };

// How the corresponding place in the new build was found, cheapest first.
enum class RepairMethod {
    None,
    Unchanged,  // the old pattern, still unique
    Shortened,  // a part of the old pattern
    Shifted,    // the old code from a nearby instruction
    Wildcarded, // the old code with every operand a wildcard
    DataAnchor, // code that uses the same string or table
    CallTarget, // the calls to it, or the functions it calls
    Alignment,  // the instructions around it, aligned
};

// Why an entry was not repaired; the front end renders it with the result's details.
enum class RepairRefusal {
    None,
    MalformedPattern,            // the old pattern does not compile
    NothingFound,                // no place found
    NothingFoundWorkLimit,       // none before the work budget was spent
    NothingFoundRepeats,         // none: the bytes around the old place repeat
    Uncertain,                   // the candidate scores below the threshold
    UncertainRepeats,            // ... and the bytes around it repeat
    UncertainLookalikes,         // ... and functions near the old one look as alike
    NoPatternFromStart,          // no pattern finds the candidate from the entry's START
    LineTooLong,                 // the new VALUE line would pass the reader's line limit
    AnotherProgram,              // the new build is not a build of the old one's program
    OffsetBytesDiffer,           // the bytes between the match and the value are not the old ones
    NeighboursDisagree,          // the functions around the old place lie elsewhere around it
    AnotherFunctionThere,        // another function of the old build went to the candidate
    StringsDiffer,               // the candidate's code refers to other strings than the old code
    LookalikesBetweenNeighbours, // as many functions with its code around it, and no order
};

const char* RepairStatusName(RepairStatus status);
const char* RepairMethodName(RepairMethod method);
// The stable code of a refusal ("uncertain"); empty for None.
const char* RepairRefusalCode(RepairRefusal refusal);

// How much of each build's code the other holds unchanged: functions found of those
// sampled, the old build's in the new one and the other way.
struct CRepairShares {
    size_t oldFound = 0, oldSampled = 0;
    size_t newFound = 0, newSampled = 0;
};

struct CRepairResult {
    std::string name;
    RepairStatus status = RepairStatus::NotRepaired;
    RepairMethod method = RepairMethod::None;
    // The probability that the place (or, not repaired, the best candidate) is right, as
    // measured (ConfidenceCalibration.h), and the score it comes from.
    double confidence = 0;
    double score = 0;
    uint64_t oldOffset = 0;
    std::optional<uint64_t> newOffset; // kept or repaired
    std::optional<uint64_t> candidate; // the best place found, even when not repaired
    std::string pattern;               // the VALUE for the new build (the old one if none)
    bool uniqueInBoth = false;         // the pattern matches once in each build
    // The pattern was made afresh at the value (the place the entry stands for), so the
    // entry computed from it takes the match itself (its VALUE becomes the name).
    bool valueAfresh = false;
    RepairRefusal refusal = RepairRefusal::None; // why it was not repaired
    CRepairShares shares;                        // on AnotherProgram
    // The functions around the old place found again around the place, and elsewhere.
    size_t evidenceFor = 0, evidenceAgainst = 0;
    // For an entry not repaired: the next candidates with their scores, and where the
    // old pattern's fixed bytes differ from the bytes at the best candidate (offsets into
    // the pattern, the first few).
    std::vector<std::pair<uint64_t, double>> otherCandidates; // their scores
    std::vector<uint32_t> differingBytes;
};

struct CRepairOptions {
    double minConfidence = DEFAULT_MIN_CONFIDENCE; // a probability (ConfidenceCalibration.h)
    std::optional<CodeArch> arch;                  // none: the bytes are data, not decoded
    // Called after each entry with the entries done and their count; may be empty.
    std::function<void(size_t done, size_t total)> progress;
    // Asked before each entry: once it says yes, the entries left are not looked for
    // (not repaired, nothing found). May be empty.
    std::function<bool()> cancelled;
};

// Finds, for each entry, the place in the new build that corresponds to its place in
// the old one, and a pattern that finds it there.
std::vector<CRepairResult> RepairPatterns(const CSignatureFile& oldFile,
                                          const CSignatureFile& newFile,
                                          const std::vector<CRepairRequest>& requests,
                                          const CRepairOptions& options);
