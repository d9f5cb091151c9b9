#pragma once

#include "scan/MultiPatternSearch.h"
#include "scan/internal/PatternScanner.h"
#include "scan/internal/SharedFilter.h"

#include <cstdint>
#include <vector>

// A query as a sweep sees it: where its answer goes, and, when it is keyed, its keys.
struct CSweepQuery {
    // The strides a keyed query may have, narrowest first.
    static constexpr unsigned STRIDES[2] = {4, 8};
    static constexpr unsigned MAX_STRIDE = 8;

    const CPatternScanner* scanner = nullptr;
    bool* found = nullptr; // where the answer goes
    uint64_t* offset = nullptr;
    bool forward = true;
    bool keyed = false;
    // A keyed query's match at q shows as key j at position q + keys[j], and every
    // occurrence puts exactly one key on a multiple of the stride (4 or 8).
    unsigned stride = 0;
    uint64_t keys[MAX_STRIDE] = {}; // offsets of the keys in the pattern
    uint64_t lowKey = 0;            // the smallest and largest of them
    uint64_t highKey = 0;
    uint64_t first = 0; // min(start, last)
    uint64_t last = 0;  // size - n
    uint64_t candidateLimit = 0;
    // A query without keys may take part in the shared filter instead of scanning on
    // its own: its match at q has the fixed bytes of run at q + runOffset.
    bool filtered = false;
    uint32_t run = 0; // its bytes, the first lowest
    uint64_t runOffset = 0;

    // Kept by the sweep.
    bool active = false;
    bool matched = false; // backward: best holds the highest match so far
    uint64_t best = 0;
    uint64_t candidates = 0;
};

// One sweep over the image, block by block, ascending or descending, for a set of
// queries. Keyed queries share a hashed table of their keys: the sweep hashes the three
// bytes at every multiple of the stride and compares whole only what the table and the
// key bytes let through. Filtered ones share the filter's pass over each block, which
// lets through the positions where one of their runs may stand. The others run their
// own scan over each block while it is still in the cache. A forward query takes part from its
// start to its first match; a keyed backward one, in an ascending sweep, from the image's start to
// its own, keeping its highest match; any other backward one, in a descending sweep, from its start
// down to its first match.
class CPatternSweep {
public:
    CPatternSweep(const unsigned char* image, uint64_t size, uint64_t blockSize, bool ascending);

    void Add(const CSweepQuery& query) { m_open.push_back(query); }
    void Run();
    // Backward queries that kept the table too busy, for a descending sweep.
    const std::vector<CSweepQuery>& Left() const { return m_left; }
    const CScanStats& GetStats() const { return m_stats; }

private:
    struct Key {
        uint32_t hash;  // of the key bytes: a bit of the table
        uint32_t bytes; // the three key bytes, the first lowest
        uint32_t open;
        uint64_t offset; // of the key in the pattern
        uint64_t want;   // first bytes of the pattern, and which of them must equal
        uint64_t care;
    };

    uint64_t JoinPosition(const CSweepQuery& open) const;
    std::vector<uint32_t> JoinOrder() const;
    void PlaceBlock(uint64_t at);
    void SweepBlock(const std::vector<uint32_t>& active);
    void BuildTable();
    void BuildFilter();
    void ScanFiltered(uint64_t lo, uint64_t hi);
    void CompareHits();
    uint32_t FirstEntryOfRun(uint32_t run) const;
    void ScanOwn(CSweepQuery& open, uint64_t lo, uint64_t hi);
    void ScanTable(unsigned stride, uint64_t from, uint64_t to);
#if defined(__x86_64__) && defined(__GNUC__)
    void ScanTablePopcnt(unsigned stride, uint64_t from, uint64_t to);
#endif
    template <unsigned STRIDE> void ScanBlock(uint64_t from, uint64_t to);
#if defined(__x86_64__) && defined(__GNUC__)
    template <unsigned STRIDE> void ScanBlockAvx2(uint64_t from, uint64_t to);
#endif
    void OnCandidateInline(uint64_t x, uint32_t hash);
    uint32_t FirstKeyOf(uint32_t hash) const;
    void Activate(CSweepQuery& open);
    void Deactivate(CSweepQuery& open);
    void Answer(CSweepQuery& open, bool found, uint64_t offset);
    unsigned TableStride() const;

    const unsigned char* m_image;
    uint64_t m_size;
    uint64_t m_blockSize;
    bool m_ascending;
    CScanStats m_stats;
    uint64_t m_blockLo = 0; // the block being swept: positions m_blockLo to m_blockHi - 1
    uint64_t m_blockHi = 0;
    std::vector<CSweepQuery> m_open;
    std::vector<CSweepQuery> m_left;
    std::vector<Key> m_keys;            // sorted by hash
    std::vector<uint64_t> m_keyHashes;  // bit table of every key's hash
    std::vector<uint32_t> m_hashRank;   // hashes below each word of m_keyHashes
    std::vector<uint32_t> m_keysOfHash; // by rank: where the hash's keys begin
    std::vector<uint64_t> m_keyBits;    // hashes of the keys of the queries open now
    size_t m_activeByStride[2] = {};    // keyed queries open, of strides 4 and 8
    struct FilterEntry {
        uint32_t run;
        uint32_t open;
        uint64_t offset;
    };
    CSharedFilter m_filter;
    std::vector<FilterEntry> m_filterEntries; // sorted by run
    // Open addressing by the run's hash: 1 + the index of the run's first entry, 0 free.
    std::vector<uint32_t> m_runSlots;
    uint32_t m_runShift = 32;
    size_t m_filterActive = 0;  // filtered queries open
    bool m_filterDirty = false; // they changed since the filter was built
    std::vector<uint64_t> m_filterHits;
};
