#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Every position of a file listed under the two bytes that start there, built once per
// file: the places a pattern may match are then read off instead of searched for.
// Files of 4 GiB or more are not indexed.
class CPairIndex {
public:
    CPairIndex(const unsigned char* data, uint64_t size);

    bool IsBuilt() const { return !m_starts.empty(); }
    // The positions p, ascending, where data[p] == first and data[p + 1] == second.
    std::span<const uint32_t> Positions(unsigned char first, unsigned char second) const;

private:
    std::vector<uint32_t> m_starts; // 65537 bucket bounds
    std::vector<uint32_t> m_positions;
};
