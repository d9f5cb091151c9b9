#pragma once

#include "image/ExecutableImage.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

// The rel32 calls (E8) and jumps (E9) of a file's code, by target, for code that is
// only told apart by who calls it. Built on first use, once per file.
class CCallIndex {
public:
    CCallIndex(const unsigned char* data, uint64_t size, const CExecutableImage& image)
        : m_data(data), m_size(size), m_image(image) {}

    // Up to limit offsets of calls and jumps whose target is the offset, ascending.
    std::vector<uint64_t> CallsTo(uint64_t target, size_t limit) const;
    // The targets of rel32 calls (E8), each once, ascending: at most limit of them, spread
    // evenly over all.
    std::vector<uint64_t> CallTargets(size_t limit) const;

private:
    void Build() const;

    const unsigned char* m_data;
    uint64_t m_size;
    const CExecutableImage& m_image;
    mutable std::once_flag m_built;
    mutable std::vector<std::pair<uint64_t, uint64_t>> m_byTarget; // (target, call)
};

// The same for one file without an index: a scan of the section holding the target.
std::vector<uint64_t> ScanCallsTo(const unsigned char* data, uint64_t size,
                                  const CExecutableImage& image, uint64_t target, size_t limit);

// The rel32 jumps (E9, and conditional 0F 80 to 0F 8F) to the target, by a scan of the
// section holding it: how code reaches a part of a function split off from it.
std::vector<uint64_t> ScanJumpsTo(const unsigned char* data, uint64_t size,
                                  const CExecutableImage& image, uint64_t target, size_t limit);
