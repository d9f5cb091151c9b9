/*
 * Finds the positions of a byte range where one of many short runs may stand, testing all runs at
 * once. Build deals the runs into 8 or 16 buckets and sets a bucket's bit in tables indexed by the
 * low and high nibble of each byte place; a position passes when some bit survives the AND of all
 * its lookups. Scan lets the vector loops take whole steps and ScanScalar, through BucketsAt, the
 * rest. Hits come out in ascending position, each with its surviving buckets. Build has to come
 * first, since it fills the tables the others read.
 */
#include "scan/internal/SharedFilter.h"

#include "platform/CpuFeatures.h"
#include "scan/internal/PatternScanner.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

void ScanScalar(const CSharedFilter& filter, const unsigned char* image, uint64_t from, uint64_t to,
                std::vector<uint64_t>& hits) {
    for (uint64_t x = from; x < to; ++x) {
        // A hit packs the position above HIT_SHIFT and the bucket bits below it; with two groups
        // there are 16 such bits, so the shift may not be smaller than that.
        if (const unsigned buckets = filter.BucketsAt(image + x); buckets != 0)
            hits.push_back(x << CSharedFilter::HIT_SHIFT | buckets);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// GROUPS tables of eight buckets each: one when the runs are few, two for many.
template <unsigned GROUPS>
__attribute__((target("avx2"))) void
ScanAvx2(const unsigned char (*low)[CSharedFilter::RUN][CSharedFilter::TABLE],
         const unsigned char (*high)[CSharedFilter::RUN][CSharedFilter::TABLE],
         const unsigned char* image, uint64_t& from, uint64_t to, uint64_t end, bool zeroIsRun,
         std::vector<uint64_t>& hits) {
    constexpr unsigned RUN = CSharedFilter::RUN;
    const uint32_t zeroPasses = zeroIsRun ? ~uint32_t{0} : 0;
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    __m256i lowTable[GROUPS][RUN], highTable[GROUPS][RUN];
    for (unsigned g = 0; g < GROUPS; ++g) {
        for (unsigned j = 0; j < RUN; ++j) {
            // These are aligned loads, so each table row has to lie on a 32-byte boundary.
            lowTable[g][j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(low[g][j]));
            highTable[g][j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(high[g][j]));
        }
    }
    const __m256i zero = _mm256_setzero_si256();
    uint64_t x = from;
    alignas(32) unsigned char found[GROUPS][32];
    // Thirty-two positions a step; the run at x + 31 reads up to x + 31 + RUN - 1.
    for (; x + 32 <= to && x + 31 + RUN <= end; x += 32) {
        // bits: the bytes of each position's run or'ed, zero only for a run of zeros.
        __m256i buckets[GROUPS], bits = zero;
        for (unsigned g = 0; g < GROUPS; ++g)
            buckets[g] = _mm256_set1_epi8(-1);
#pragma GCC unroll 4
        for (unsigned j = 0; j < RUN; ++j) {
            // Loaded at x + j, byte i of v is byte j of the run at x + i, so one pass over j tests
            // 32 positions together.
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(image + x + j));
            bits = _mm256_or_si256(bits, v);
            const __m256i lo = _mm256_and_si256(v, nibble);
            // AVX2 has no byte-wise shift; the 16-bit one lets bits of the upper byte into the
            // lower, and the AND removes them: bytes 0x3A, 0x5C form 0x5C3A, shifted 0x05C3, and
            // masked they give 3 and 5.
            const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
            for (unsigned g = 0; g < GROUPS; ++g)
                buckets[g] = _mm256_and_si256(
                    buckets[g], _mm256_and_si256(_mm256_shuffle_epi8(lowTable[g][j], lo),
                                                 _mm256_shuffle_epi8(highTable[g][j], hi)));
        }
        __m256i any = buckets[0];
        if constexpr (GROUPS == 2)
            any = _mm256_or_si256(any, buckets[1]);
        uint32_t pass = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(any, zero)));
        // Runs of zeros fill much of a binary and pass most filters: they are rejected
        // here unless a pattern's run is zeros itself.
        pass &= ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bits, zero))) |
                zeroPasses;
        if (pass == 0)
            continue;
        for (unsigned g = 0; g < GROUPS; ++g)
            _mm256_store_si256(reinterpret_cast<__m256i*>(found[g]), buckets[g]);
        while (pass != 0) {
            const unsigned i = static_cast<unsigned>(__builtin_ctz(pass));
            uint64_t hit = (x + i) << CSharedFilter::HIT_SHIFT | found[0][i];
            if constexpr (GROUPS == 2)
                hit |= found[1][i] << 8;
            hits.push_back(hit);
            pass &= pass - 1;
        }
    }
    from = x;
}

// The same, sixty-four positions a step.
template <unsigned GROUPS>
__attribute__((target("avx512f,avx512bw"))) void
ScanAvx512(const unsigned char (*low)[CSharedFilter::RUN][CSharedFilter::TABLE],
           const unsigned char (*high)[CSharedFilter::RUN][CSharedFilter::TABLE],
           const unsigned char* image, uint64_t& from, uint64_t to, uint64_t end, bool zeroIsRun,
           std::vector<uint64_t>& hits) {
    constexpr unsigned RUN = CSharedFilter::RUN;
    const uint64_t zeroPasses = zeroIsRun ? ~uint64_t{0} : 0;
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    __m512i lowTable[GROUPS][RUN], highTable[GROUPS][RUN];
    for (unsigned g = 0; g < GROUPS; ++g) {
        for (unsigned j = 0; j < RUN; ++j) {
            // Reads 64 bytes, four lanes, so a table row must be at least that long.
            lowTable[g][j] = _mm512_loadu_si512(low[g][j]);
            highTable[g][j] = _mm512_loadu_si512(high[g][j]);
        }
    }
    uint64_t x = from;
    alignas(64) unsigned char found[GROUPS][64];
    // The run at x + 63 reads up to x + 63 + RUN - 1.
    for (; x + 64 <= to && x + 63 + RUN <= end; x += 64) {
        __m512i buckets[GROUPS], bits = _mm512_setzero_si512();
        for (unsigned g = 0; g < GROUPS; ++g)
            buckets[g] = _mm512_set1_epi8(-1);
#pragma GCC unroll 4
        for (unsigned j = 0; j < RUN; ++j) {
            const __m512i v = _mm512_loadu_si512(image + x + j);
            bits = _mm512_or_si512(bits, v);
            const __m512i lo = _mm512_and_si512(v, nibble);
            const __m512i hi = _mm512_and_si512(_mm512_srli_epi16(v, 4), nibble);
            for (unsigned g = 0; g < GROUPS; ++g)
                // buckets & low & high in one instruction (0x80: the three ANDed).
                buckets[g] =
                    _mm512_ternarylogic_epi64(buckets[g], _mm512_shuffle_epi8(lowTable[g][j], lo),
                                              _mm512_shuffle_epi8(highTable[g][j], hi), 0x80);
        }
        __m512i any = buckets[0];
        if constexpr (GROUPS == 2)
            any = _mm512_or_si512(any, buckets[1]);
        // Unlike the AVX2 compare with zero, this test sets the bit where the byte is not zero, so
        // no complement is needed.
        uint64_t pass = _mm512_test_epi8_mask(any, any);
        pass &= _mm512_test_epi8_mask(bits, bits) | zeroPasses;
        if (pass == 0)
            continue;
        for (unsigned g = 0; g < GROUPS; ++g)
            _mm512_storeu_si512(found[g], buckets[g]);
        while (pass != 0) {
            const unsigned i = static_cast<unsigned>(__builtin_ctzll(pass));
            uint64_t hit = (x + i) << CSharedFilter::HIT_SHIFT | found[0][i];
            if constexpr (GROUPS == 2)
                hit |= found[1][i] << 8;
            hits.push_back(hit);
            pass &= pass - 1;
        }
    }
    from = x;
}

// The byte shuffle is what needs SSSE3. A step covers sixteen positions; its last run, at x + 15,
// reads up to x + 15 + RUN - 1, which the loop condition keeps below end.
template <unsigned GROUPS>
__attribute__((target("ssse3"))) void
ScanSsse3(const unsigned char (*low)[CSharedFilter::RUN][CSharedFilter::TABLE],
          const unsigned char (*high)[CSharedFilter::RUN][CSharedFilter::TABLE],
          const unsigned char* image, uint64_t& from, uint64_t to, uint64_t end, bool zeroIsRun,
          std::vector<uint64_t>& hits) {
    constexpr unsigned RUN = CSharedFilter::RUN;
    const uint32_t zeroPasses = zeroIsRun ? ~uint32_t{0} : 0;
    const __m128i nibble = _mm_set1_epi8(0x0F);
    __m128i lowTable[GROUPS][RUN], highTable[GROUPS][RUN];
    for (unsigned g = 0; g < GROUPS; ++g) {
        for (unsigned j = 0; j < RUN; ++j) {
            // Only the first lane of a row is loaded, which is enough as Build fills the lanes
            // alike.
            lowTable[g][j] = _mm_load_si128(reinterpret_cast<const __m128i*>(low[g][j]));
            highTable[g][j] = _mm_load_si128(reinterpret_cast<const __m128i*>(high[g][j]));
        }
    }
    const __m128i zero = _mm_setzero_si128();
    uint64_t x = from;
    alignas(16) unsigned char found[GROUPS][16];
    for (; x + 16 <= to && x + 15 + RUN <= end; x += 16) {
        __m128i buckets[GROUPS], bits = zero;
        for (unsigned g = 0; g < GROUPS; ++g)
            buckets[g] = _mm_set1_epi8(-1);
#pragma GCC unroll 4
        for (unsigned j = 0; j < RUN; ++j) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(image + x + j));
            bits = _mm_or_si128(bits, v);
            const __m128i lo = _mm_and_si128(v, nibble);
            const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
            for (unsigned g = 0; g < GROUPS; ++g)
                buckets[g] =
                    _mm_and_si128(buckets[g], _mm_and_si128(_mm_shuffle_epi8(lowTable[g][j], lo),
                                                            _mm_shuffle_epi8(highTable[g][j], hi)));
        }
        __m128i any = buckets[0];
        if constexpr (GROUPS == 2)
            any = _mm_or_si128(any, buckets[1]);
        // movemask fills only 16 bits here, so the complement sets the upper 16 as well; left in,
        // they would be taken for positions from x + 16 on and index past the end of found.
        uint32_t pass =
            ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero))) & 0xFFFF;
        pass &= ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bits, zero))) | zeroPasses;
        if (pass == 0)
            continue;
        for (unsigned g = 0; g < GROUPS; ++g)
            _mm_store_si128(reinterpret_cast<__m128i*>(found[g]), buckets[g]);
        while (pass != 0) {
            const unsigned i = static_cast<unsigned>(__builtin_ctz(pass));
            uint64_t hit = (x + i) << CSharedFilter::HIT_SHIFT | found[0][i];
            if constexpr (GROUPS == 2)
                hit |= found[1][i] << 8;
            hits.push_back(hit);
            pass &= pass - 1;
        }
    }
    from = x;
}

// SSSE3 is newer than the SSE2 that x86-64 guarantees, so the Sse2 choice does not imply it;
// without it the scalar loop takes the whole range.
bool HasSsse3() {
    return CpuHasSsse3();
}
#endif

} // namespace

// Runs in byte order, so that runs alike (same first bytes) share a bucket and its
// tables stay sparse; equal shares of the runs per bucket.
void CSharedFilter::Build(const std::vector<uint32_t>& runs) {
    std::vector<size_t> order(runs.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // The first byte of a run is the lowest of the integer; reversing makes it the most
    // significant, so that sorting compares first bytes first. Leading bytes 0x48, 0x8B sort as
    // 0x488B, not as 0x8B48.
    auto byteOrder = [](uint32_t run) {
        uint32_t order = 0;
        for (unsigned j = 0; j < RUN; ++j)
            order = order << 8 | (run >> (8 * j) & 0xFF);
        return order;
    };
    // Indices are sorted rather than the runs, so that m_bucketOf can be filled in the order the
    // caller gave.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return byteOrder(runs[a]) < byteOrder(runs[b]); });
    m_bucketOf.assign(runs.size(), 0);
    m_zeroIsRun = std::find(runs.begin(), runs.end(), 0u) != runs.end();
    m_groups = runs.size() > FEW_RUNS ? 2 : 1;
    std::memset(m_low, 0, sizeof m_low);
    std::memset(m_high, 0, sizeof m_high);
    for (size_t rank = 0; rank < order.size(); ++rank) {
        // Multiplying before dividing spreads the ranks evenly: 10 runs in one group get buckets
        // 0, 0, 1, 2, 3, 4, 4, 5, 6, 7. As rank is below the size, the bucket stays below 8 *
        // m_groups; with no runs the loop is not entered and nothing is divided by zero.
        const unsigned bucket = static_cast<unsigned>(rank * 8 * m_groups / order.size());
        const uint32_t run = runs[order[rank]];
        m_bucketOf[order[rank]] = static_cast<unsigned char>(bucket);
        // Bucket 11, for example, is bit 3 of group 1.
        const unsigned group = bucket / 8, bit = 1u << bucket % 8;
        for (unsigned j = 0; j < RUN; ++j) {
            const unsigned value = run >> (8 * j) & 0xFF;
            // Every lane of the tables alike: the shuffles look up within a lane.
            for (unsigned lane = 0; lane < TABLE; lane += 16) {
                // The nibbles are looked up apart, so a bucket accepts mixtures of its runs: 0x12
                // and 0x34 in the same place also let 0x14 and 0x32 through. A pass is therefore
                // only a candidate, but no position holding a run is missed.
                m_low[group][j][lane + (value & 15)] |= bit;
                m_high[group][j][lane + (value >> 4)] |= bit;
            }
        }
    }
}

// Tests one position with the same zero rule and the same bit layout as the vector scans, so that
// a hit does not depend on which of them found it.
unsigned CSharedFilter::BucketsAt(const unsigned char* at) const {
    if (!m_zeroIsRun && RunAt(at) == 0)
        return 0;
    // With one group the second set of tables is all zero, so second drops to 0 by itself.
    unsigned first = 0xFF, second = 0xFF;
    for (unsigned j = 0; j < RUN; ++j) {
        first &= m_low[0][j][at[j] & 15] & m_high[0][j][at[j] >> 4];
        second &= m_low[1][j][at[j] & 15] & m_high[1][j][at[j] >> 4];
    }
    return second << 8 | first;
}

// Covers the starts from up to to - 1 and appends to hits without clearing it. The vector loops
// respect end, but the scalar loop does not look at it, so the run at to - 1 has to lie within the
// image.
void CSharedFilter::Scan(const unsigned char* image, uint64_t from, uint64_t to, uint64_t end,
                         std::vector<uint64_t>& hits) const {
    // Each vector scan moves x by reference and the next one starts where it stopped, so no
    // position is tested twice.
    uint64_t x = from;
#if defined(__x86_64__) && defined(__GNUC__)
    switch (ActiveScanKernel()) {
    case ScanKernel::Avx512:
        (m_groups == 1 ? ScanAvx512<1> : ScanAvx512<2>)(m_low, m_high, image, x, to, end,
                                                        m_zeroIsRun, hits);
        // The last positions, fewer than 64, 32 at a time.
        [[fallthrough]];
    case ScanKernel::Avx2:
        (m_groups == 1 ? ScanAvx2<1> : ScanAvx2<2>)(m_low, m_high, image, x, to, end, m_zeroIsRun,
                                                    hits);
        break;
    case ScanKernel::Sse2:
        if (HasSsse3())
            (m_groups == 1 ? ScanSsse3<1> : ScanSsse3<2>)(m_low, m_high, image, x, to, end,
                                                          m_zeroIsRun, hits);
        break;
    default:
        break;
    }
#else
    (void)end;
#endif
    ScanScalar(*this, image, x, to, hits);
}
