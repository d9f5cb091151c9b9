#pragma once

#include "scan/Pattern.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Answers pattern queries (pattern, start, direction) over a target that is read
// piece by piece, each exactly as a search of the whole target would: the first match
// in its direction from min(start, size - n). Memory stays bounded by the window size,
// whatever the target's size.
//
// Forward queries are answered in one ascending pass of windows that overlap by the
// longest pattern less one byte, all queries of a window in one shared pass; the pass
// starts at the lowest start, skips windows that no open query needs, and stops once
// every forward query has its answer.
// Backward queries then stream from their start
// toward the beginning, all of them in one descending pass that stops once each has
// its match: a backward match is usually close to its start, so this reads far less
// again than scanning everything below every start would cost.
class CStreamPatternSearch {
public:
    // Fills buffer with the count bytes from offset on; raises whatever the source
    // raises when it cannot.
    using ReadFunction = std::function<void(uint64_t offset, unsigned char* buffer, size_t count)>;

    struct Options {
        // Bytes searched per window, and the largest target read whole.
        size_t windowSize = 1u << 20;
        uint64_t wholeReadMax = 8u << 20;
        // Whether the search of a target read whole may take a second thread.
        bool parallel = true;
    };

    CStreamPatternSearch(uint64_t size, ReadFunction read);
    CStreamPatternSearch(uint64_t size, ReadFunction read, const Options& options);
    ~CStreamPatternSearch();
    CStreamPatternSearch(const CStreamPatternSearch&) = delete;
    CStreamPatternSearch& operator=(const CStreamPatternSearch&) = delete;

    // Returns the query's index.
    size_t Add(const CPattern& pattern, uint64_t start, bool forward);
    void Run();

    bool IsFound(size_t query) const { return m_queries[query].found; }
    uint64_t GetOffset(size_t query) const { return m_queries[query].offset; }

private:
    struct CQuery {
        CPattern pattern;
        uint64_t start = 0;
        bool forward = true;
        uint64_t first = 0; // min(start, size - n)
        bool done = false;
        bool found = false;
        uint64_t offset = 0;
    };
    class CWindows;

    void RunWhole();
    void RunAscending(CWindows& windows);
    void RunDescending(CWindows& windows);
    bool SearchWindow(CWindows& windows, uint64_t base, bool forward);

    uint64_t m_size;
    ReadFunction m_read;
    Options m_options;
    std::vector<CQuery> m_queries;
};
