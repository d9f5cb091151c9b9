#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/SearchError.h"
#include "scan/NearestCandidate.h"

// What a checking run found for one entry: a PATTERN entry's matches, or that the entry's
// name repeats an earlier one's, so that a search uses the earlier entry instead.
enum class PatternState {
    Found,
    NotFound,
    Bad,       // the pattern text does not compile
    Shadowed,  // an earlier entry of the same name (ASCII case folded) is the one used
    NoSection, // the second syntax's SECTION names no section of the target
};

struct CPatternFinding {
    int entry = 0; // its index among the run's entries
    PatternState state = PatternState::NotFound;
    int shadowedBy = -1;          // for Shadowed: the index of the entry a search uses
    uint64_t offset = 0;          // for Found: the first match
    std::optional<uint64_t> next; // for Found: the match after it in its direction
    int foundBy = 0; // for Found: 0 when VALUE found it, k for the entry's k-th FALLBACK
    // For NotFound: where the VALUE's pattern comes nearest, if anywhere.
    std::optional<CNearestCandidate> nearest;
};

// What a checking run of the second syntax found of one entry's EXPECT.
enum class ExpectationState {
    Holds,     // its value is not 0
    Fails,     // its value is 0
    Unchecked, // it has no value: failure says why
};

struct CExpectationFinding {
    int entry = 0;
    ExpectationState state = ExpectationState::Unchecked;
    uint64_t value = 0;
    // For Unchecked: why; NoError when an entry it names has no value.
    SearchError error = SearchError::NoError;
    std::string subject; // the function, the unknown name or the entry without a value
};
