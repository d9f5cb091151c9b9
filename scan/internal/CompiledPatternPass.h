#pragma once

#include "scan/Pattern.h"
#include "scan/StreamPatternSearch.h"

#include <cstdint>
#include <vector>

// One query of a compiled pass: its pattern, the first offset it examines
// (min(start, size - n)), its direction, and its answer.
struct CCompiledQuery {
    const CPattern* pattern = nullptr;
    uint64_t first = 0;
    bool forward = true;
    bool found = false;
    uint64_t offset = 0;
};

// Whether this build has the compiled multi-pattern matcher and the processor runs it.
bool IsCompiledPassAvailable();

// Answers every query (each with a fixed byte, n <= size) by matching all patterns
// together in one automaton: one ascending pass over the target from the lowest
// forward start, which also answers the backward queries whose start it passes, then
// a descending pass of windows for the backward queries still open. Both stop once
// every query they serve is answered. The answers are exactly those of a search of its
// own per query. Returns false, with no answer given, when the patterns cannot be
// compiled or the matcher's memory cannot be had; raises what read raises.
bool RunCompiledPass(std::vector<CCompiledQuery>& queries, uint64_t size,
                     const CStreamPatternSearch::ReadFunction& read, uint64_t chunk);
