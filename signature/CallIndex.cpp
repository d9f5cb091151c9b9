/*
 * Finds rel32 calls and jumps by testing each byte offset of the code ranges for an opcode,
 * without decoding instructions, so a hit may also be an operand byte that happens to look like
 * one. The index collects pairs of target and call once, sorts them, and answers both of its
 * queries from the sorted list. The two free functions make a pass per query and keep nothing.
 * Positions and targets are file offsets, and a target counts only when it lies in the same range
 * as the instruction.
 */
#include "signature/CallIndex.h"

#include <algorithm>

namespace {

// Calls between sections would need their address deltas; offsets within one section
// differ as addresses do.
template <typename Found>
void ScanRange(const unsigned char* data, uint64_t from, uint64_t to, Found found) {
    // p advances by one byte even after a hit, so overlapping candidates are all seen; p + 5 <= to
    // keeps the opcode and its displacement inside the range.
    for (uint64_t p = from; p + 5 <= to; ++p) {
        if (data[p] != 0xE8 && data[p] != 0xE9)
            continue;
        const int32_t rel =
            static_cast<int32_t>(data[p + 1] | data[p + 2] << 8 | data[p + 3] << 16 |
                                 static_cast<uint32_t>(data[p + 4]) << 24);
        // The displacement counts from the end of the five-byte instruction: E8 at 0x100 with rel
        // -16 targets 0x105 - 0x10 = 0xF5. Signed arithmetic lets a target before the file's start
        // fail the range test instead of wrapping.
        const int64_t target = static_cast<int64_t>(p + 5) + rel;
        if (target >= static_cast<int64_t>(from) && target < static_cast<int64_t>(to) &&
            !found(static_cast<uint64_t>(target), p))
            return;
    }
}

// The ranges of code calls are looked for in: the executable mappings, or the whole
// file when it maps nothing.
template <typename Each>
void EachCodeRange(uint64_t size, const CExecutableImage& image, Each each) {
    if (!image.IsMapped()) {
        each(0, size);
        return;
    }
    for (const CImageSection& mapping : image.Mappings()) {
        if (mapping.executable)
            each(mapping.fileOffset, mapping.fileOffset + mapping.fileSize);
    }
}

} // namespace

void CCallIndex::Build() const {
    EachCodeRange(m_size, m_image, [&](uint64_t from, uint64_t to) {
        ScanRange(m_data, from, to, [&](uint64_t target, uint64_t call) {
            m_byTarget.emplace_back(target, call);
            return true;
        });
    });
    // Sorting by target, then call, puts the calls of one target side by side in ascending order,
    // which both queries rely on.
    std::sort(m_byTarget.begin(), m_byTarget.end());
}

std::vector<uint64_t> CCallIndex::CallsTo(uint64_t target, size_t limit) const {
    // call_once lets concurrent callers share one build; the list is not changed after it.
    std::call_once(m_built, [this] { Build(); });
    std::vector<uint64_t> calls;
    // Paired with 0, the target forms the smallest pair it can have, so the search lands on its
    // first call.
    auto it =
        std::lower_bound(m_byTarget.begin(), m_byTarget.end(), std::make_pair(target, uint64_t{0}));
    for (; it != m_byTarget.end() && it->first == target && calls.size() < limit; ++it)
        calls.push_back(it->second);
    return calls;
}

std::vector<uint64_t> CCallIndex::CallTargets(size_t limit) const {
    std::call_once(m_built, [this] { Build(); });
    // Counted first, so that no list of every target is made.
    auto eachTarget = [this](auto each) {
        uint64_t last = 0;
        bool any = false;
        for (const auto& [target, call] : m_byTarget) {
            // The list holds E9 jumps too, so the opcode is read again. last changes only at a
            // call, so a target whose first entry is a jump still counts if a later one is a call.
            if (m_data[call] != 0xE8 || (any && target == last))
                continue;
            any = true;
            last = target;
            each(target);
        }
    };
    size_t count = 0;
    eachTarget([&](uint64_t) { ++count; });
    // With 10 targets and limit 4 the step is 3, taking targets 0, 3, 6 and 9; with 8 it takes
    // only 0, 3 and 6. The max avoids a division by zero.
    const size_t step = count / std::max<size_t>(limit, 1) + 1;
    std::vector<uint64_t> targets;
    size_t k = 0;
    eachTarget([&](uint64_t target) {
        if (k++ % step == 0 && targets.size() < limit)
            targets.push_back(target);
    });
    return targets;
}

std::vector<uint64_t> ScanCallsTo(const unsigned char* data, uint64_t size,
                                  const CExecutableImage& image, uint64_t target, size_t limit) {
    std::vector<uint64_t> calls;
    EachCodeRange(size, image, [&](uint64_t from, uint64_t to) {
        if (target < from || target >= to)
            return;
        ScanRange(data, from, to, [&](uint64_t to_, uint64_t call) {
            if (to_ == target)
                calls.push_back(call);
            return calls.size() < limit;
        });
    });
    return calls;
}

std::vector<uint64_t> ScanJumpsTo(const unsigned char* data, uint64_t size,
                                  const CExecutableImage& image, uint64_t target, size_t limit) {
    std::vector<uint64_t> jumps;
    EachCodeRange(size, image, [&](uint64_t from, uint64_t to) {
        if (target < from || target >= to)
            return;
        for (uint64_t p = from; p + 5 <= to && jumps.size() < limit; ++p) {
            // A conditional jump has a two-byte opcode and is six bytes long, so the loop's bound
            // of five does not cover it.
            const bool conditional = data[p] == 0x0F && p + 6 <= to && (data[p + 1] & 0xF0) == 0x80;
            if (data[p] != 0xE9 && !conditional)
                continue;
            const uint64_t field = conditional ? p + 2 : p + 1;
            const int32_t rel =
                static_cast<int32_t>(data[field] | data[field + 1] << 8 | data[field + 2] << 16 |
                                     static_cast<uint32_t>(data[field + 3]) << 24);
            // In both forms the displacement field ends the instruction, so field + 4 is where it
            // counts from.
            if (static_cast<int64_t>(field + 4) + rel == static_cast<int64_t>(target))
                jumps.push_back(p);
        }
    });
    return jumps;
}
