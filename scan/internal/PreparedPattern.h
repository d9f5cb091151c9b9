#pragma once

#include "scan/MultiPatternSearch.h"
#include "scan/Pattern.h"
#include "scan/internal/ByteHistogram.h"
#include "scan/internal/PatternScanner.h"
#include "scan/internal/PatternSweep.h"

#include <cstdint>

// A pattern prepared against one histogram, with what the sweeps would choose for it:
// the searches of many windows that share a histogram (a streamed target's) prepare
// each pattern once instead of once a window.
struct CPreparedPattern {
    CPattern pattern;
    const CByteHistogram* histogram = nullptr; // prepared against this one
    CPatternScanner scanner;
    // Keys for the hashed table, when the pattern has rare enough ones.
    bool keyable = false;
    unsigned stride = 0;
    uint64_t keys[CSweepQuery::MAX_STRIDE] = {};
    uint64_t lowKey = 0;
    uint64_t highKey = 0;
    double keyRate = 0; // expected keys per position
    // A run for the shared filter, when the pattern has a rare enough one.
    bool filterable = false;
    uint32_t run = 0;
    uint64_t runOffset = 0;
};

// Prepares prepared.pattern against histogram: the scanner alone, or with the sweeps'
// choices too; whatever was prepared before is dropped.
void PreparePattern(CPreparedPattern& prepared, const CByteHistogram& histogram,
                    const CMultiPatternSearch::Options& options, bool forSweeps);
