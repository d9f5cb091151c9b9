#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

// The positions of a file listed under the two bytes that start there, so that the
// places a pattern may match are read off instead of searched for. Built lazily, once
// per file and shared by every pattern made in it: a pair's positions are found by a
// scan the first time they are asked for, and once enough pairs have been asked for,
// every position is sorted by pair in one pass. How common a pair is comes from a
// sample of the file until then. Files of 4 GiB or more are not indexed. Safe to use
// from several threads.
class CPairIndex {
public:
    CPairIndex(const unsigned char* data, uint64_t size);

    bool IsBuilt() const { return m_usable; }
    // About how often the pair occurs, to choose the rarest of several: exact once the
    // whole index is built, else a count over a sample of the file.
    uint64_t Commonness(unsigned char first, unsigned char second) const;
    // The positions p, ascending, where data[p] == first and data[p + 1] == second.
    std::span<const uint32_t> Positions(unsigned char first, unsigned char second) const;

    // Pairs scanned for one by one before the whole index is built instead.
    static constexpr unsigned LAZY_PAIRS = 16;

private:
    void Sample() const;
    void BuildWhole() const; // with m_mutex held
    std::vector<uint32_t> Scan(unsigned char first, unsigned char second) const;

    const unsigned char* m_data;
    uint64_t m_size;
    bool m_usable;
    mutable std::once_flag m_sampled;
    mutable std::vector<uint32_t> m_sample;     // 65536 pair counts over the sample
    mutable std::vector<uint64_t> m_byteSample; // 256 byte counts over the sample
    mutable std::mutex m_mutex;
    mutable std::unordered_map<unsigned, std::vector<uint32_t>> m_scanned;
    mutable std::atomic<bool> m_whole{false};
    mutable std::vector<uint32_t> m_starts; // 65537 bucket bounds, once whole
    mutable std::vector<uint32_t> m_positions;
};
