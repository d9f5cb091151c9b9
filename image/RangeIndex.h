#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Disjoint ranges [start, start + size) sorted by their start, each standing for the
// element of a table at an index: finds the one that holds a point by binary search.
// Empty ranges hold nothing and are left out.
class CRangeIndex {
public:
    void Add(uint64_t start, uint64_t size, size_t index);
    // Sorts what was added; call once all ranges are in.
    void Seal();
    // The index of the range that holds the point.
    std::optional<size_t> Find(uint64_t point) const;

private:
    struct CRange {
        uint64_t start;
        uint64_t size;
        size_t index;
    };
    std::vector<CRange> m_ranges;
};
