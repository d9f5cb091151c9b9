#pragma once

#include "scan/Pattern.h"

#include <cstdint>
#include <memory>
#include <vector>

class CByteHistogram;
struct CPreparedPattern;

// Where the answers of a multi-pattern search came from, for tests and benchmarks.
struct CScanStats {
    size_t keyed = 0;      // queries that took part through the table
    size_t scanned = 0;    // queries that ran their own scan per block
    size_t filtered = 0;   // queries that took part through the shared filter
    size_t leftTable = 0;  // keyed queries that went over to their own scan
    uint64_t hits = 0;     // positions the table let through
    uint64_t compared = 0; // candidates compared whole

    void Add(const CScanStats& other);
};

// Answers many pattern queries (pattern, start, direction) together, each exactly as a
// search of its own would: the first match in its direction from min(start, size - n).
//
// A few queries simply scan one after the other. With more, a query whose pattern has
// rare enough keys (runs of three fixed bytes, one for each remainder by a stride of 4
// or 8) goes into the hashed table of an ascending sweep, where its cost hardly depends
// on how many other queries there are. The others go block by block, forward ones in
// an ascending sweep, backward ones in a descending one, beside the table's sweep on a
// second thread when one can be had: when enough of them have a rare enough run of
// four fixed bytes, one shared filter over those runs answers them all in one pass over each
// block; the rest scan on their own while the block is in the cache. The answers do not
// depend on any of this.
class CMultiPatternSearch {
public:
    struct Options {
        // Below this many queries, one scan each costs less than setting up the sweeps.
        size_t minSweptQueries = 8;
        // Keys expected more often than this per position are not worth the table.
        double maxKeyRate = 1.0 / 8192;
        // Below this many keyed queries, scans of their own cost less than the table.
        size_t minKeyedQueries = 48;
        // From this many queries without keys in one direction on, they share one
        // filter over a run of each instead of scanning on their own.
        size_t minFilteredQueries = 4;
        // A run expected more often than this per position is not worth the filter:
        // every place it stands is compared whole (four zero bytes, the only run of
        // some patterns, stand at a tenth of the positions of a binary), and the
        // query's own scan on its two rarest bytes costs less.
        double maxRunRate = 1.0 / 100000;
        // Candidates a query may meet in the table, before it runs its own scan
        // instead: this many, and this many times those its keys' rates lead to expect.
        uint64_t candidateAllowance = 4096;
        double candidateFactor = 4;
        // Positions per block; a multiple of 8.
        uint64_t blockSize = 64 * 1024;
        // Whether the sweeps of own scans may run beside the table's.
        bool parallel = true;
        // Byte and pair counts to take instead of sampling the image (one taken of a
        // larger whole that the image is a window of); it must outlive the search.
        const CByteHistogram* histogram = nullptr;
    };

    CMultiPatternSearch(const unsigned char* image, uint64_t size);
    CMultiPatternSearch(const unsigned char* image, uint64_t size, const Options& options);
    ~CMultiPatternSearch();
    CMultiPatternSearch(const CMultiPatternSearch&) = delete;
    CMultiPatternSearch& operator=(const CMultiPatternSearch&) = delete;

    // Returns the query's index.
    size_t Add(const CPattern& pattern, uint64_t start, bool forward);
    // The same for a pattern prepared against the histogram of the options (one that
    // outlives the search); prepared against another, it is prepared again here.
    size_t Add(const CPreparedPattern& prepared, uint64_t start, bool forward);
    void Run();

    bool IsFound(size_t query) const;
    uint64_t GetOffset(size_t query) const;
    const CScanStats& GetStats() const { return m_stats; }

private:
    struct CQuery;

    const CPreparedPattern& Prepared(CQuery& query, const CByteHistogram& histogram,
                                     bool forSweeps) const;
    void RunEach();
    void RunSweeps();

    const unsigned char* m_image;
    uint64_t m_size;
    Options m_options;
    std::vector<std::unique_ptr<CQuery>> m_queries;
    CScanStats m_stats;
};
