#include "scan/internal/PatternSweep.h"

#include "platform/CpuFeatures.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#if defined(__GNUC__)
#define WIB2_ALWAYS_INLINE __attribute__((always_inline))
#else
#define WIB2_ALWAYS_INLINE
#endif

namespace {

constexpr unsigned HASH_BITS = 18;
// Positions the shared filter scans before the positions that pass are compared.
constexpr uint64_t FILTER_SLICE = 4096;

unsigned StrideIndex(unsigned stride) {
    return stride == 4 ? 0 : 1;
}

// Three bytes, the first lowest, as the table sees them.
inline uint32_t HashKey(uint32_t bytes) {
    return (bytes * 0x9E3779B1u) >> (32 - HASH_BITS);
}

uint32_t KeyBytes(const CScanPlan& plan, uint64_t k) {
    return plan.bytes[k] | plan.bytes[k + 1] << 8 | static_cast<uint32_t>(plan.bytes[k + 2]) << 16;
}

// Eight bytes as one word, the first byte lowest, whatever the host's order.
inline uint64_t LoadWord(const unsigned char* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

inline uint32_t LoadThree(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16;
}

inline uint64_t TestBit(const uint64_t* bits, uint32_t bit) {
    return bits[bit >> 6] >> (bit & 63);
}

// Whether the processor counts bits in one instruction; the code that counts many is
// compiled twice, once with popcnt and once for any x86-64, and chosen by this.
bool HasPopcnt() {
#if defined(__x86_64__) && defined(__GNUC__)
    return CpuHasPopcnt();
#else
    return false;
#endif
}

// ranks[w]: the bits set in the words below w.
WIB2_ALWAYS_INLINE inline void CountRanks(const uint64_t* words, size_t count, uint32_t* ranks) {
    uint32_t rank = 0;
    for (size_t w = 0; w < count; ++w) {
        ranks[w] = rank;
        rank += static_cast<uint32_t>(std::popcount(words[w]));
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("popcnt"))) void CountRanksPopcnt(const uint64_t* words, size_t count,
                                                        uint32_t* ranks) {
    CountRanks(words, count, ranks);
}
#endif

void CountRanksChosen(const uint64_t* words, size_t count, uint32_t* ranks) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasPopcnt()) {
        CountRanksPopcnt(words, count, ranks);
        return;
    }
#endif
    CountRanks(words, count, ranks);
}

} // namespace

CPatternSweep::CPatternSweep(const unsigned char* image, uint64_t size, uint64_t blockSize,
                             bool ascending)
    : m_image(image), m_size(size), m_blockSize(std::max<uint64_t>(blockSize & ~uint64_t{7}, 8)),
      m_ascending(ascending) {}

// One sweep over the blocks of the image, ascending or descending. A query joins at the
// block that holds the first position it needs and leaves when it has its answer.
void CPatternSweep::Run() {
    if (m_open.empty())
        return;
    BuildTable();
    m_filterActive = 0;
    const std::vector<uint32_t> order = JoinOrder();
    size_t next = 0;
    std::vector<uint32_t> active; // joined and not yet answered
    PlaceBlock(JoinPosition(m_open[order[0]]));
    for (;;) {
        for (; next < order.size(); ++next) {
            CSweepQuery& open = m_open[order[next]];
            const uint64_t at = JoinPosition(open);
            if (m_ascending ? at >= m_blockHi : at < m_blockLo)
                break;
            Activate(open);
            active.push_back(order[next]);
        }
        SweepBlock(active);
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](uint32_t i) { return !m_open[i].active; }),
                     active.end());
        if (active.empty() && next == order.size())
            break;
        if (active.empty())
            PlaceBlock(JoinPosition(m_open[order[next]]));
        else
            PlaceBlock(m_ascending ? m_blockHi : m_blockLo - 1);
    }
}

// Forward queries join at the first position that can hold a key of a match at their
// start (or at the start itself), backward keyed ones at the image's start, and in the
// descending sweep every query joins at its start.
uint64_t CPatternSweep::JoinPosition(const CSweepQuery& open) const {
    // A filtered query's match shows where its run stands, past the match's start.
    if (!m_ascending)
        return open.first + (open.filtered ? open.runOffset : 0);
    if (!open.forward)
        return 0;
    return open.first + (open.keyed ? open.lowKey : open.filtered ? open.runOffset : 0);
}

// The queries in the order the sweep meets them.
std::vector<uint32_t> CPatternSweep::JoinOrder() const {
    std::vector<uint32_t> order(m_open.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const uint64_t joinA = JoinPosition(m_open[a]), joinB = JoinPosition(m_open[b]);
        return m_ascending ? joinA < joinB : joinA > joinB;
    });
    return order;
}

// The block that holds at; blocks begin at multiples of 8, as the table's scan wants.
void CPatternSweep::PlaceBlock(uint64_t at) {
    if (m_ascending) {
        m_blockLo = at & ~uint64_t{7};
        m_blockHi = m_blockLo + m_blockSize;
    } else {
        m_blockHi = (at | 7) + 1;
        m_blockLo = m_blockHi > m_blockSize ? m_blockHi - m_blockSize : 0;
    }
}

// The table's scan and the own scans over the current block, then the answers of the
// queries that have now seen every position they need.
void CPatternSweep::SweepBlock(const std::vector<uint32_t>& active) {
    const uint64_t lo = m_blockLo, hi = m_blockHi;
    const uint64_t keyEnd = m_size >= 2 ? m_size - 2 : 0; // keys stand below this
    if (const unsigned stride = TableStride(); stride != 0 && lo < keyEnd) {
        const uint64_t to = std::min(hi, keyEnd);
        ScanTable(stride, lo, to);
    }
    if (m_filterActive > 0)
        ScanFiltered(lo, hi);
    for (uint32_t index : active) {
        CSweepQuery& open = m_open[index];
        if (!open.active)
            continue;
        if (!open.keyed && !open.filtered) {
            if (open.forward)
                ScanOwn(open, std::max(open.first, lo), std::min(open.last, hi - 1));
            else
                ScanOwn(open, lo, std::min(open.first, hi - 1));
        }
        if (!open.active)
            continue;
        const uint64_t reach = open.keyed ? open.highKey : open.filtered ? open.runOffset : 0;
        if (!open.forward && open.keyed) {
            if (hi > open.first + reach)
                Answer(open, open.matched, open.best);
        } else if (!open.forward && open.filtered) {
            // Descending: a higher match would have shown in an earlier block.
            if (open.matched || lo == 0)
                Answer(open, open.matched, open.best);
        } else if (open.forward ? hi > open.last + reach : lo == 0) {
            Answer(open, false, 0);
        }
    }
}

// The keys of the keyed queries by hash, and for each hash present where its keys
// begin.
void CPatternSweep::BuildTable() {
    m_keys.clear();
    for (size_t i = 0; i < m_open.size(); ++i) {
        const CSweepQuery& open = m_open[i];
        if (!open.keyed)
            continue;
        const CScanPlan& plan = open.scanner->Plan();
        uint64_t want = 0, care = 0;
        for (uint64_t k = 0; k < 8 && k < plan.length; ++k) {
            want |= static_cast<uint64_t>(plan.bytes[k]) << (8 * k);
            care |= static_cast<uint64_t>(plan.mask[k]) << (8 * k);
        }
        for (unsigned j = 0; j < open.stride; ++j) {
            const uint32_t bytes = KeyBytes(plan, open.keys[j]);
            m_keys.push_back(
                Key{HashKey(bytes), bytes, static_cast<uint32_t>(i), open.keys[j], want, care});
        }
    }
    std::fill(std::begin(m_activeByStride), std::end(m_activeByStride), 0);
    // Without keys the table stays empty: its bit tables would be cleared for nothing,
    // in every window of a streamed search.
    if (m_keys.empty())
        return;
    std::sort(m_keys.begin(), m_keys.end(), [](const Key& a, const Key& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.open < b.open;
    });
    m_keyHashes.assign((size_t{1} << HASH_BITS) / 64, 0);
    m_keysOfHash.clear();
    for (size_t k = 0; k < m_keys.size(); ++k) {
        if (k == 0 || m_keys[k].hash != m_keys[k - 1].hash) {
            m_keyHashes[m_keys[k].hash >> 6] |= uint64_t{1} << (m_keys[k].hash & 63);
            m_keysOfHash.push_back(static_cast<uint32_t>(k));
        }
    }
    m_keysOfHash.push_back(static_cast<uint32_t>(m_keys.size()));
    m_hashRank.assign(m_keyHashes.size(), 0);
    CountRanksChosen(m_keyHashes.data(), m_keyHashes.size(), m_hashRank.data());
    m_keyBits.assign(m_keyHashes.size(), 0);
}

// The runs of the filtered queries open now, built anew before a block whenever queries
// joined or left: the runs of answered queries would keep passing where they are
// frequent.
void CPatternSweep::BuildFilter() {
    m_filterDirty = false;
    m_filterEntries.clear();
    std::vector<uint32_t> runs;
    for (size_t i = 0; i < m_open.size(); ++i) {
        if (m_open[i].filtered && m_open[i].active) {
            runs.push_back(m_open[i].run);
            m_filterEntries.push_back(
                FilterEntry{m_open[i].run, static_cast<uint32_t>(i), m_open[i].runOffset});
        }
    }
    if (runs.empty())
        return;
    m_filter.Build(runs);
    // Most positions the filter passes hold no run at all: a hash of the runs rejects
    // them in a few steps, whichever bucket let them through.
    std::stable_sort(m_filterEntries.begin(), m_filterEntries.end(),
                     [](const FilterEntry& a, const FilterEntry& b) { return a.run < b.run; });
    unsigned bits = 4;
    while ((size_t{1} << bits) < 2 * m_filterEntries.size())
        ++bits;
    m_runShift = 32 - bits;
    m_runSlots.assign(size_t{1} << bits, 0);
    const size_t mask = m_runSlots.size() - 1;
    for (size_t e = 0; e < m_filterEntries.size(); ++e) {
        if (e > 0 && m_filterEntries[e].run == m_filterEntries[e - 1].run)
            continue;
        size_t slot = (m_filterEntries[e].run * 0x9E3779B1u) >> m_runShift;
        while (m_runSlots[slot] != 0)
            slot = (slot + 1) & mask;
        m_runSlots[slot] = static_cast<uint32_t>(e + 1);
    }
}

// 1 + the index of the first entry with run, or 0 when no query has it.
uint32_t CPatternSweep::FirstEntryOfRun(uint32_t run) const {
    const size_t mask = m_runSlots.size() - 1;
    for (size_t slot = (run * 0x9E3779B1u) >> m_runShift;; slot = (slot + 1) & mask) {
        const uint32_t first = m_runSlots[slot];
        if (first == 0 || m_filterEntries[first - 1].run == run)
            return first;
    }
}

// The filter over the runs that start in [lo, hi), and each run that passes compared
// with the filtered queries of its buckets: forward ones take their first match,
// backward ones keep their highest.
void CPatternSweep::ScanFiltered(uint64_t lo, uint64_t hi) {
    constexpr unsigned RUN = CSharedFilter::RUN;
    const uint64_t to = std::min(hi, m_size >= RUN - 1 ? m_size - (RUN - 1) : 0);
    if (lo >= to)
        return;
    if (m_filterDirty)
        BuildFilter();
    // A slice at a time, so that the positions that pass stay few and in the cache
    // however many pass.
    for (uint64_t from = lo; from < to && m_filterActive > 0;) {
        const uint64_t end = std::min(to, from + FILTER_SLICE);
        m_filterHits.clear();
        m_filter.Scan(m_image, from, end, m_size, m_filterHits);
        m_stats.hits += m_filterHits.size();
        CompareHits();
        from = end;
    }
}

// Each run that passed compared with the filtered queries that have it.
void CPatternSweep::CompareHits() {
    for (const uint64_t hit : m_filterHits) {
        const uint64_t x = hit >> CSharedFilter::HIT_SHIFT;
        const uint32_t bytes = CSharedFilter::RunAt(m_image + x);
        const uint32_t first = FirstEntryOfRun(bytes);
        if (first == 0)
            continue;
        for (size_t e = first - 1; e < m_filterEntries.size() && m_filterEntries[e].run == bytes;
             ++e) {
            const FilterEntry& entry = m_filterEntries[e];
            if (x < entry.offset)
                continue;
            const uint64_t q = x - entry.offset;
            CSweepQuery& open = m_open[entry.open];
            if (!open.active || q > open.last || (open.forward ? q < open.first : q > open.first))
                continue;
            ++m_stats.compared;
            if (!open.scanner->MatchesAt(m_image + q))
                continue;
            if (open.forward) {
                Answer(open, true, q);
            } else {
                open.best = q; // runs come in ascending order
                open.matched = true;
            }
        }
        if (m_filterActive == 0)
            return;
    }
}

// The query's own scan over the offsets lo to hi of the block.
void CPatternSweep::ScanOwn(CSweepQuery& open, uint64_t lo, uint64_t hi) {
    uint64_t offset = 0;
    if (lo <= hi && open.scanner->FindBetween(m_image, lo, hi, open.forward, offset))
        Answer(open, true, offset);
}

// Looks up the key bytes at every STRIDE-th position of [from, to); from is a multiple
// of 8, and the bytes up to to + 1 may be read.
template <unsigned STRIDE>
WIB2_ALWAYS_INLINE inline void CPatternSweep::ScanBlock(uint64_t from, uint64_t to) {
    const unsigned char* image = m_image;
    const uint64_t* bits = m_keyBits.data();
    uint64_t x = from;
    // Sixteen positions per step; the key at x + 15 reads up to x + 17, below to + 2.
    for (; x + 16 <= to; x += 16) {
        const uint64_t low = LoadWord(image + x), high = LoadWord(image + x + 8);
        uint64_t hit = TestBit(bits, HashKey(static_cast<uint32_t>(low) & 0xFFFFFF)) |
                       TestBit(bits, HashKey(static_cast<uint32_t>(high) & 0xFFFFFF));
        if constexpr (STRIDE == 4)
            hit |= TestBit(bits, HashKey(static_cast<uint32_t>(low >> 32) & 0xFFFFFF)) |
                   TestBit(bits, HashKey(static_cast<uint32_t>(high >> 32) & 0xFFFFFF));
        if ((hit & 1) == 0)
            continue;
        for (unsigned k = 0; k < 16; k += STRIDE) {
            const uint32_t hash = HashKey(LoadThree(image + x + k));
            if (TestBit(bits, hash) & 1)
                OnCandidateInline(x + k, hash);
        }
    }
    for (; x < to; x += STRIDE) {
        const uint32_t hash = HashKey(LoadThree(image + x));
        if (TestBit(bits, hash) & 1)
            OnCandidateInline(x, hash);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// ScanBlock with vectors: the key bytes at eight positions a step hashed together and
// their bits gathered from the table; where one is set, the positions of the step are
// taken one by one, ascending, as ScanBlock takes them. from is a multiple of 8, and
// the bytes up to to + 1 may be read.
template <unsigned STRIDE>
__attribute__((target("avx2,popcnt"))) void CPatternSweep::ScanBlockAvx2(uint64_t from,
                                                                         uint64_t to) {
    static_assert(STRIDE == 4 || STRIDE == 8);
    constexpr uint64_t STEP = 8 * STRIDE;
    const unsigned char* image = m_image;
    const uint64_t* bits = m_keyBits.data();
    const int* words = reinterpret_cast<const int*>(bits);
    const __m256i keyMask = _mm256_set1_epi32(0xFFFFFF);
    const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(0x9E3779B1u));
    const __m256i bitMask = _mm256_set1_epi32(31);
    const __m256i top = _mm256_set1_epi32(31);
    alignas(32) uint32_t hashes[8];
    uint64_t x = from;
    // The last key of a step stands at x + STEP - STRIDE and reads up to x + STEP - 1.
    for (; x + STEP <= to; x += STEP) {
        __m256i keys = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(image + x));
        if constexpr (STRIDE == 8) {
            // The even words of two loads, in the order of their positions.
            const __m256i high =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(image + x + 32));
            const __m256 even =
                _mm256_shuffle_ps(_mm256_castsi256_ps(keys), _mm256_castsi256_ps(high), 0x88);
            keys = _mm256_permute4x64_epi64(_mm256_castps_si256(even), 0xD8);
        }
        const __m256i hash = _mm256_srli_epi32(
            _mm256_mullo_epi32(_mm256_and_si256(keys, keyMask), multiplier), 32 - HASH_BITS);
        const __m256i word = _mm256_i32gather_epi32(words, _mm256_srli_epi32(hash, 5), 4);
        // Each key's bit moved to the top of its lane.
        const __m256i shifted =
            _mm256_sllv_epi32(word, _mm256_sub_epi32(top, _mm256_and_si256(hash, bitMask)));
        unsigned set = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(shifted)));
        if (set == 0)
            continue;
        _mm256_store_si256(reinterpret_cast<__m256i*>(hashes), hash);
        for (; set != 0; set &= set - 1) {
            const unsigned i = static_cast<unsigned>(std::countr_zero(set));
            // A candidate before may have answered the query of this key.
            if (TestBit(bits, hashes[i]) & 1)
                OnCandidateInline(x + i * STRIDE, hashes[i]);
        }
    }
    ScanBlock<STRIDE>(x, to);
}
#endif

// The table's scan of [from, to), compiled twice where the processor may lack the
// popcnt instruction (the portable build counts bits in a library call), and with
// vectors where the scan kernels use AVX2 or AVX-512; the copy is chosen at run time.
void CPatternSweep::ScanTable(unsigned stride, uint64_t from, uint64_t to) {
#if defined(__x86_64__) && defined(__GNUC__)
    // A processor with the AVX-512 kernels has AVX2 too.
    const ScanKernel kernel = ActiveScanKernel();
    if ((kernel == ScanKernel::Avx2 || kernel == ScanKernel::Avx512) && HasPopcnt()) {
        if (stride == 4)
            ScanBlockAvx2<4>(from, to);
        else
            ScanBlockAvx2<8>(from, to);
        return;
    }
    if (HasPopcnt()) {
        ScanTablePopcnt(stride, from, to);
        return;
    }
#endif
    if (stride == 4)
        ScanBlock<4>(from, to);
    else
        ScanBlock<8>(from, to);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("popcnt"))) void CPatternSweep::ScanTablePopcnt(unsigned stride,
                                                                      uint64_t from, uint64_t to) {
    if (stride == 4)
        ScanBlock<4>(from, to);
    else
        ScanBlock<8>(from, to);
}
#endif

WIB2_ALWAYS_INLINE inline uint32_t CPatternSweep::FirstKeyOf(uint32_t hash) const {
    const uint64_t below = m_keyHashes[hash >> 6] & ((uint64_t{1} << (hash & 63)) - 1);
    return m_hashRank[hash >> 6] + static_cast<uint32_t>(std::popcount(below));
}

// Inlined into the table's scans, so that the rank's bit count becomes one instruction
// in the scan compiled for processors that have it.
WIB2_ALWAYS_INLINE inline void CPatternSweep::OnCandidateInline(uint64_t x, uint32_t hash) {
    ++m_stats.hits;
    const uint32_t rank = FirstKeyOf(hash);
    const uint32_t bytes = LoadThree(m_image + x);
    for (uint32_t k = m_keysOfHash[rank]; k < m_keysOfHash[rank + 1]; ++k) {
        const Key& key = m_keys[k];
        if (key.bytes != bytes || x < key.offset)
            continue;
        uint64_t q = x - key.offset;
        // The pattern's first bytes reject most candidates without their query's state.
        if (q + 8 <= m_size && ((LoadWord(m_image + q) ^ key.want) & key.care) != 0)
            continue;
        CSweepQuery& open = m_open[key.open];
        if (!open.active || !open.keyed || q > open.last ||
            (open.forward ? q < open.first : q > open.first))
            continue;
        if (++open.candidates > open.candidateLimit) {
            // Too busy for the table: it scans on its own instead, from where a match
            // could still hide; a backward query does so in the descending sweep.
            Deactivate(open);
            ++m_stats.leftTable;
            if (!open.forward) {
                CSweepQuery rest = open;
                rest.keyed = false;
                rest.matched = false;
                m_left.push_back(rest);
                continue;
            }
            open.active = true;
            open.keyed = false;
            if (m_blockLo > open.first) {
                const uint64_t from = m_blockLo - std::min(m_blockLo - open.first, open.highKey);
                ScanOwn(open, from, std::min(open.last, m_blockLo - 1));
            }
            continue;
        }
        ++m_stats.compared;
        const CPatternScanner& scanner = *open.scanner;
        if (!scanner.MatchesAt(m_image + q))
            continue;
        if (!open.forward) {
            if (!open.matched || q > open.best)
                open.best = q;
            open.matched = true;
            continue;
        }
        // A lower match may stand on a later position, but not by more than the keys'
        // spread.
        const uint64_t lowest = q - std::min(q - open.first, open.highKey - open.lowKey);
        for (uint64_t earlier = lowest; earlier < q; ++earlier) {
            if (scanner.MatchesAt(m_image + earlier)) {
                q = earlier;
                break;
            }
        }
        Answer(open, true, q);
    }
}

unsigned CPatternSweep::TableStride() const {
    for (unsigned s = 0; s < 2; ++s)
        if (m_activeByStride[s] > 0)
            return CSweepQuery::STRIDES[s];
    return 0;
}

void CPatternSweep::Activate(CSweepQuery& open) {
    open.active = true;
    if (open.filtered) {
        ++m_filterActive;
        m_filterDirty = true;
    }
    if (!open.keyed)
        return;
    ++m_activeByStride[StrideIndex(open.stride)];
    const CScanPlan& plan = open.scanner->Plan();
    for (unsigned j = 0; j < open.stride; ++j) {
        const uint32_t hash = HashKey(KeyBytes(plan, open.keys[j]));
        m_keyBits[hash >> 6] |= uint64_t{1} << (hash & 63);
    }
}

void CPatternSweep::Deactivate(CSweepQuery& open) {
    if (open.active && open.filtered) {
        --m_filterActive;
        m_filterDirty = true;
    }
    open.active = false;
    if (!open.keyed)
        return;
    --m_activeByStride[StrideIndex(open.stride)];
    const CScanPlan& plan = open.scanner->Plan();
    for (unsigned j = 0; j < open.stride; ++j) {
        const uint32_t hash = HashKey(KeyBytes(plan, open.keys[j]));
        const uint32_t rank = FirstKeyOf(hash);
        bool used = false;
        for (uint32_t k = m_keysOfHash[rank]; k < m_keysOfHash[rank + 1] && !used; ++k) {
            const CSweepQuery& other = m_open[m_keys[k].open];
            used = other.active && other.keyed;
        }
        if (!used)
            m_keyBits[hash >> 6] &= ~(uint64_t{1} << (hash & 63));
    }
}

void CPatternSweep::Answer(CSweepQuery& open, bool found, uint64_t offset) {
    Deactivate(open);
    *open.found = found;
    *open.offset = found ? offset : 0;
}
