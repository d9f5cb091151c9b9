#pragma once

#include "scan/Pattern.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// Where a pattern that was not found comes nearest: the place in its search range where
// most of its fixed bytes match, for a person who asks which bytes of a pattern an
// update broke and where the code went.
struct CNearestCandidate {
    uint64_t offset = 0;
    uint32_t matched = 0; // fixed bytes that match there
    uint32_t fixed = 0;   // the pattern's fixed bytes (a byte with a fixed nibble counts)
    // Per pattern byte: what the target holds there, and whether the byte is fixed but
    // does not match.
    std::vector<unsigned char> bytes;
    std::vector<bool> differs;
};

// One pattern to place: its search range is a search's over the bytes from lo on
// (size of them, 0 for all to the target's end): from min(start, size - n) forward to
// the end, or backward to the start, start counting from lo. Places are offsets in the
// target.
struct CNearestQuery {
    const CPattern* pattern = nullptr;
    uint64_t start = 0;
    bool forward = true;
    uint64_t lo = 0;
    uint64_t size = 0;
};

// The nearest candidate of each query, in one pass over the target read piece by piece:
// empty for a pattern longer than the target or without two fixed bytes side by side,
// and where no place matches more than half the fixed bytes. Candidates are places where pairs of
// the pattern's fixed adjacent bytes occur, each distinct pair counted once per place, so that the
// pass costs a table look-up per byte and query whatever the target holds; the few places where
// most pairs match are then compared byte by byte, and the one with the most fixed bytes matching
// wins (the first in the search direction among equals). A place where the whole pattern matches is
// a candidate like any other.
using NearestReadFunction =
    std::function<void(uint64_t offset, unsigned char* buffer, size_t count)>;
std::vector<std::optional<CNearestCandidate>>
FindNearestCandidates(std::span<const CNearestQuery> queries, uint64_t size,
                      const NearestReadFunction& read);
