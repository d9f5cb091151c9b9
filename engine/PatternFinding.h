#pragma once

#include <cstdint>
#include <optional>

// What a checking run found for one entry: a PATTERN entry's matches, or that the entry's
// name repeats an earlier one's, so that a search uses the earlier entry instead.
enum class PatternState {
    Found,
    NotFound,
    Bad,      // the pattern text does not compile
    Shadowed, // an earlier entry of the same name (ASCII case folded) is the one used
};

struct CPatternFinding {
    int entry = 0; // its index among the run's entries
    PatternState state = PatternState::NotFound;
    int shadowedBy = -1;          // for Shadowed: the index of the entry a search uses
    uint64_t offset = 0;          // for Found: the first match
    std::optional<uint64_t> next; // for Found: the match after it in its direction
};
