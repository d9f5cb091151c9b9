#include "scan/NearestCandidate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace {

// Read this much at a time (and a pattern's length less one again, so that no place is
// cut in two).
constexpr uint64_t PIECE = 4u << 20;
// The places kept for the byte-by-byte comparison, per query.
constexpr size_t KEPT_PLACES = 16;

struct CPlace {
    uint64_t offset = 0;
    uint32_t pairs = 0; // distinct anchor pairs matching there
};

// One query's state during the pass.
class CPlacer {
public:
    CPlacer(const CNearestQuery& query, uint64_t size) : m_pattern(*query.pattern) {
        const size_t n = m_pattern.Length();
        m_anchor.fill(-1);
        // The range searched, within the target.
        const uint64_t lo = std::min(query.lo, size);
        const uint64_t length = query.size == 0 ? size - lo : std::min(query.size, size - lo);
        if (n < 2 || n > length)
            return;
        // Each distinct pair of fixed adjacent bytes anchors once, at its first place in
        // the pattern: a position holds one pair, so it counts for a place at most once.
        for (size_t k = 0; k + 1 < n; ++k) {
            if (m_pattern.Care(k) != 0xFF || m_pattern.Care(k + 1) != 0xFF)
                continue;
            const unsigned value = m_pattern.bytes[k] | m_pattern.bytes[k + 1] << 8;
            if (m_anchor[value] < 0) {
                m_anchor[value] = static_cast<int16_t>(k);
                m_bits[value >> 6] |= uint64_t{1} << (value & 63);
                m_pairs.push_back(static_cast<uint16_t>(value));
                ++m_anchors;
            }
        }
        const uint64_t last = length - n;
        const uint64_t first = std::min(query.start, last);
        m_low = lo + (query.forward ? first : 0);
        m_high = lo + (query.forward ? last : first);
        m_forward = query.forward;
        // The places a pair can count for lie within n of each other: a ring of a power
        // of two at least that long holds their counts.
        size_t ring = 1;
        while (ring < n)
            ring <<= 1;
        m_mask = ring - 1;
        m_slotPlace.assign(ring, 0);
        m_slotCount.assign(ring, 0);
    }

    bool Active() const { return m_anchors > 0; }
    // Its distinct anchor pairs.
    const std::vector<uint16_t>& Pairs() const { return m_pairs; }
    // Adds its anchor pairs to a union of several queries'.
    void AddPairs(std::array<uint64_t, 1024>& pairs) const {
        for (size_t w = 0; w < pairs.size(); ++w)
            pairs[w] |= m_bits[w];
    }

    // Whether a pair at a position of [from, to) can count for one of its places.
    bool CountsWithin(uint64_t from, uint64_t to) const {
        return from <= m_high + m_pattern.Length() && to > m_low;
    }

    // Its place in the pattern of a pair it has.
    uint64_t AnchorOf(unsigned value) const { return static_cast<uint64_t>(m_anchor[value]); }

    // The pair at position i (bytes i and i+1 of the target), at k in the pattern.
    void See(uint64_t i, uint64_t k) {
        if (i < k)
            return;
        const uint64_t place = i - k;
        if (place < m_low || place > m_high)
            return;
        // A slot still holding an older place holds a count that is final: no pair from
        // here on reaches a place n or more behind.
        const size_t slot = static_cast<size_t>(place & m_mask);
        if (m_slotCount[slot] != 0 && m_slotPlace[slot] != place) {
            // Most places have a pair or two: fewer than the worst kept cannot be kept.
            if (m_slotCount[slot] >= m_floor)
                Keep(m_slotPlace[slot], m_slotCount[slot]);
            m_slotCount[slot] = 0;
        }
        m_slotPlace[slot] = place;
        ++m_slotCount[slot];
    }

    // The counts still in the ring, at the end of the pass.
    void FinishAll() {
        for (size_t slot = 0; slot < m_slotCount.size(); ++slot) {
            if (m_slotCount[slot] != 0)
                Keep(m_slotPlace[slot], m_slotCount[slot]);
            m_slotCount[slot] = 0;
        }
    }

    const std::vector<CPlace>& Kept() const { return m_kept; }
    bool Forward() const { return m_forward; }
    const CPattern& Pattern() const { return m_pattern; }

private:
    // Keeps the best few places; among equals the first in the search direction (a
    // backward search meets the higher places first).
    void Keep(uint64_t place, uint32_t pairs) {
        const auto better = [this](const CPlace& a, const CPlace& b) {
            if (a.pairs != b.pairs)
                return a.pairs > b.pairs;
            return m_forward ? a.offset < b.offset : a.offset > b.offset;
        };
        const CPlace candidate{place, pairs};
        if (m_kept.size() == KEPT_PLACES && !better(candidate, m_kept.back()))
            return;
        m_kept.insert(std::upper_bound(m_kept.begin(), m_kept.end(), candidate, better), candidate);
        if (m_kept.size() > KEPT_PLACES)
            m_kept.pop_back();
        if (m_kept.size() == KEPT_PLACES)
            m_floor = m_kept.back().pairs;
    }

    const CPattern& m_pattern;
    std::array<uint64_t, 1024> m_bits{};   // the anchor pairs, for a look-up in a few KiB
    std::array<int16_t, 65536> m_anchor{}; // their places in the pattern (a line is short)
    std::vector<uint16_t> m_pairs;
    size_t m_anchors = 0;
    uint64_t m_low = 0, m_high = 0;
    bool m_forward = true;
    uint64_t m_mask = 0;
    std::vector<uint64_t> m_slotPlace;
    std::vector<uint32_t> m_slotCount;
    std::vector<CPlace> m_kept;
    uint32_t m_floor = 0; // the pairs of the worst place kept, once KEPT_PLACES are
};

// The pair of bytes at p, the first in the low byte, in one load.
inline unsigned PairAt(const unsigned char* p) {
    if constexpr (std::endian::native == std::endian::little) {
        uint16_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    } else {
        return p[0] | p[1] << 8;
    }
}

// The place compared byte by byte.
CNearestCandidate Compare(const CPattern& pattern, uint64_t offset, const unsigned char* bytes) {
    CNearestCandidate candidate;
    candidate.offset = offset;
    const size_t n = pattern.Length();
    candidate.bytes.assign(bytes, bytes + n);
    candidate.differs.assign(n, false);
    for (size_t k = 0; k < n; ++k) {
        const unsigned char care = pattern.Care(k);
        if (care == 0)
            continue;
        ++candidate.fixed;
        if ((bytes[k] & care) == (pattern.bytes[k] & care))
            ++candidate.matched;
        else
            candidate.differs[k] = true;
    }
    return candidate;
}

} // namespace

std::vector<std::optional<CNearestCandidate>>
FindNearestCandidates(std::span<const CNearestQuery> queries, uint64_t size,
                      const NearestReadFunction& read) {
    std::vector<std::optional<CNearestCandidate>> answers(queries.size());
    std::vector<std::unique_ptr<CPlacer>> placers;
    std::vector<CPlacer*> active;
    for (const CNearestQuery& query : queries) {
        placers.push_back(std::make_unique<CPlacer>(query, size));
        if (placers.back()->Active())
            active.push_back(placers.back().get());
    }
    if (active.empty())
        return answers;
    // The queries of each pair, so that a position is shown only to those that have its
    // pair: the pairs of code are frequent, and many queries share few of them. Only the
    // queries whose places a piece can count for take part in it.
    struct CUser {
        CPlacer* placer;
        uint64_t anchor; // the pair's place in its pattern
    };
    std::array<uint64_t, 1024> any{};
    std::vector<uint32_t> firstUser(65536 + 1, 0);
    std::vector<CUser> users;
    std::vector<CPlacer*> taking, took;
    auto share = [&] {
        any.fill(0);
        std::fill(firstUser.begin(), firstUser.end(), 0);
        for (const CPlacer* placer : taking) {
            placer->AddPairs(any);
            for (const uint16_t value : placer->Pairs())
                ++firstUser[value + 1];
        }
        for (size_t value = 0; value < 65536; ++value)
            firstUser[value + 1] += firstUser[value];
        users.resize(firstUser.back());
        std::vector<uint32_t> next(firstUser.begin(), firstUser.end() - 1);
        for (CPlacer* placer : taking)
            for (const uint16_t value : placer->Pairs())
                users[next[value]++] = CUser{placer, placer->AnchorOf(value)};
    };

    // One pass: the pair at each position, seen by every query.
    std::vector<unsigned char> buffer(static_cast<size_t>(std::min<uint64_t>(PIECE, size)) + 1);
    for (uint64_t base = 0; base + 1 < size;) {
        const uint64_t length = std::min<uint64_t>(buffer.size(), size - base);
        taking.clear();
        for (CPlacer* placer : active)
            if (placer->CountsWithin(base, base + length - 1))
                taking.push_back(placer);
        if (taking != took || base == 0) {
            share();
            took = taking;
        }
        if (taking.empty()) {
            base += length - 1;
            continue;
        }
        read(base, buffer.data(), static_cast<size_t>(length));
        const unsigned char* bytes = buffer.data();
        const uint64_t* pairs = any.data();
        const uint64_t end = length - 1;
        for (uint64_t j = 0; j < end; ++j) {
            const unsigned value = PairAt(bytes + j);
            // Most positions hold no query's pair: one test of the union tells.
            if ((pairs[value >> 6] >> (value & 63) & 1) == 0) [[likely]]
                continue;
            for (uint32_t u = firstUser[value]; u < firstUser[value + 1]; ++u)
                users[u].placer->See(base + j, users[u].anchor);
        }
        base += length - 1; // the last byte read starts the next piece's first pair
    }
    for (CPlacer* placer : active)
        placer->FinishAll();

    // The best places compared byte by byte.
    std::vector<unsigned char> bytes;
    for (size_t q = 0; q < queries.size(); ++q) {
        const CPlacer& placer = *placers[q];
        if (!placer.Active())
            continue;
        const CPattern& pattern = placer.Pattern();
        bytes.resize(pattern.Length());
        for (const CPlace& place : placer.Kept()) {
            read(place.offset, bytes.data(), bytes.size());
            CNearestCandidate candidate = Compare(pattern, place.offset, bytes.data());
            // A place where no more than half the fixed bytes match is no candidate: it
            // tells nothing of where the pattern went.
            if (candidate.matched * 2 <= candidate.fixed)
                continue;
            std::optional<CNearestCandidate>& best = answers[q];
            const bool first = !best || (placer.Forward() ? candidate.offset < best->offset
                                                          : candidate.offset > best->offset);
            if (!best || candidate.matched > best->matched ||
                (candidate.matched == best->matched && first))
                best = std::move(candidate);
        }
    }
    return answers;
}
