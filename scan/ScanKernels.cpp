// The scan kernels: a cheap filter on the two anchor bytes, then a full comparison of
// each candidate that passes it. The vector kernels test 64 offsets per step (AVX-512 in
// one register).
#include "scan/internal/ScanKernels.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The last byte of that value in memory: memrchr where the C library has it (glibc),
// a plain loop elsewhere (the Windows C runtime).
inline const void* FindLastByte(const unsigned char* begin, unsigned char value, uint64_t count) {
#if defined(__GLIBC__)
    return memrchr(begin, value, count);
#else
    // p starts one past the end and is stepped down before it is read, so a count of 0 reads
    // nothing and begin itself is still tested.
    for (const unsigned char* p = begin + count; p != begin;)
        if (*--p == value)
            return p;
    return nullptr;
#endif
}

// Candidates of one step, bit k standing for offset base + k: lowest first forward.
inline bool FirstForward(const CScanPlan& plan, const unsigned char* image, uint64_t base,
                         uint64_t bits, uint64_t& offset) {
    // Clearing the lowest set bit each turn visits the candidates in ascending order: bits 0x14
    // gives base + 2, then base + 4. The first that verifies is the lowest match of the step, and
    // offset is left alone when none does.
    for (; bits != 0; bits &= bits - 1) {
        const uint64_t q = base + static_cast<unsigned>(std::countr_zero(bits));
        if (plan.Verify(image + q)) {
            offset = q;
            return true;
        }
    }
    return false;
}

// Highest first, for the backward scan.
inline bool FirstBackward(const CScanPlan& plan, const unsigned char* image, uint64_t base,
                          uint64_t bits, uint64_t& offset) {
    while (bits != 0) {
        // bits is not zero here, so countl_zero is at most 63 and k stays in 0 to 63. Bits 0x14
        // has 59 leading zeros, so k is 4 first and 2 on the next turn.
        const unsigned k = 63u - static_cast<unsigned>(std::countl_zero(bits));
        if (plan.Verify(image + base + k)) {
            offset = base + k;
            return true;
        }
        bits &= ~(uint64_t{1} << k);
    }
    return false;
}

// Tests only the two anchors of the pattern placed at q; a pass still needs Verify. In the masked
// form byte1 and byte2 must have no bits outside their masks, or the comparison could never hold:
// with mask 0xF0 and byte 0x40, an image byte 0x4A is reduced to 0x40 and passes.
template <bool MASKED>
inline bool IsCandidate(const CScanPlan& plan, const unsigned char* image, uint64_t q) {
    if constexpr (MASKED)
        return (image[q + plan.pos1] & plan.mask1) == plan.byte1 &&
               (image[q + plan.pos2] & plan.mask2) == plan.byte2;
    return image[q + plan.pos1] == plan.byte1 && image[q + plan.pos2] == plan.byte2;
}

// The last offsets of a range, fewer than a vector's width, one by one.
template <bool MASKED>
inline bool ForwardTail(const CScanPlan& plan, const unsigned char* image, uint64_t q,
                        uint64_t count, uint64_t& offset) {
    // count is a number of start offsets, not of bytes: each test reads at q + pos1 and q + pos2,
    // so the image has to extend past the last offset by the reach of the pattern.
    for (; count > 0; ++q, --count) {
        if (IsCandidate<MASKED>(plan, image, q) && plan.Verify(image + q)) {
            offset = q;
            return true;
        }
    }
    return false;
}

template <bool MASKED>
inline bool BackwardTail(const CScanPlan& plan, const unsigned char* image, uint64_t lo,
                         uint64_t count, uint64_t& offset) {
    for (; count > 0; --count) {
        // Shrinking count instead of stepping q down keeps the unsigned arithmetic from wrapping
        // when lo is 0.
        const uint64_t q = lo + count - 1;
        if (IsCandidate<MASKED>(plan, image, q) && plan.Verify(image + q)) {
            offset = q;
            return true;
        }
    }
    return false;
}

// memchr finds the rarer anchor byte; the rest is checked at each place it stands.
bool ScalarForwardScan(const CScanPlan& plan, const unsigned char* image, uint64_t lo,
                       uint64_t count, uint64_t& offset) {
    // With the base shifted by pos1, anchor + q is where the first anchor of a pattern starting at
    // q stands, and a hit minus anchor is again a start offset.
    const unsigned char* anchor = image + plan.pos1;
    const uint64_t end = lo + count;
    for (uint64_t q = lo; q < end; ++q) {
        const void* hit = std::memchr(anchor + q, plan.byte1, end - q);
        if (hit == nullptr)
            return false;
        // q jumps to the hit and the loop's ++q then steps past it. With pos1 3 and a hit at image
        // + 110, q becomes 107, and after a failed check the search goes on from 108.
        q = static_cast<uint64_t>(static_cast<const unsigned char*>(hit) - anchor);
        if (image[q + plan.pos2] == plan.byte2 && plan.Verify(image + q)) {
            offset = q;
            return true;
        }
    }
    return false;
}

bool ScalarBackwardScan(const CScanPlan& plan, const unsigned char* image, uint64_t lo,
                        uint64_t count, uint64_t& offset) {
    const unsigned char* anchor = image + plan.pos1;
    while (count > 0) {
        const void* hit = FindLastByte(anchor + lo, plan.byte1, count);
        if (hit == nullptr)
            return false;
        const uint64_t q = static_cast<uint64_t>(static_cast<const unsigned char*>(hit) - anchor);
        if (image[q + plan.pos2] == plan.byte2 && plan.Verify(image + q)) {
            offset = q;
            return true;
        }
        // Drops q and all above it from the range: with lo 100 and q 107, the seven offsets 100 to
        // 106 remain. When q is lo the count becomes 0 and the loop ends.
        count = q - lo;
    }
    return false;
}

// Masked anchors have no byte for memchr to find: every offset is tested.
bool ScalarMaskedForwardScan(const CScanPlan& plan, const unsigned char* image, uint64_t lo,
                             uint64_t count, uint64_t& offset) {
    return ForwardTail<true>(plan, image, lo, count, offset);
}

bool ScalarMaskedBackwardScan(const CScanPlan& plan, const unsigned char* image, uint64_t lo,
                              uint64_t count, uint64_t& offset) {
    return BackwardTail<true>(plan, image, lo, count, offset);
}

#if defined(__x86_64__)

// Bit k of the result is set when both anchors match for offset base + k. It reads 64 bytes from
// each anchor's place, so it may be called only while at least 64 offsets are left; the loads are
// unaligned because base and the anchor positions are arbitrary.
template <bool MASKED>
inline uint64_t Sse2Mask64(const CScanPlan& plan, const unsigned char* image, uint64_t base) {
    const __m128i v1 = _mm_set1_epi8(static_cast<char>(plan.byte1));
    const __m128i v2 = _mm_set1_epi8(static_cast<char>(plan.byte2));
    const unsigned char* p1 = image + base + plan.pos1;
    const unsigned char* p2 = image + base + plan.pos2;
    uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + 16 * i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + 16 * i));
        if constexpr (MASKED) {
            a = _mm_and_si128(a, _mm_set1_epi8(static_cast<char>(plan.mask1)));
            b = _mm_and_si128(b, _mm_set1_epi8(static_cast<char>(plan.mask2)));
        }
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(a, v1), _mm_cmpeq_epi8(b, v2));
        // Each compare yields 16 bits, moved to their place among the 64: a hit in byte 5 of block
        // 2 becomes bit 37.
        bits |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * i);
    }
    return bits;
}

// Blocks go upward and FirstForward takes the lowest candidate that verifies, so the first success
// is the lowest match of the range. A count of 150 makes blocks at lo and lo + 64 and leaves 22
// offsets from lo + 128 to the tail.
template <bool MASKED>
bool Sse2ForwardScan(const CScanPlan& plan, const unsigned char* image, uint64_t lo, uint64_t count,
                     uint64_t& offset) {
    uint64_t q = lo;
    for (; count >= 64; q += 64, count -= 64) {
        if (const uint64_t bits = Sse2Mask64<MASKED>(plan, image, q))
            if (FirstForward(plan, image, q, bits, offset))
                return true;
    }
    return ForwardTail<MASKED>(plan, image, q, count, offset);
}

// Blocks are cut from the top, so the remainder lies at the bottom: a count of 150 gives blocks at
// lo + 86 and lo + 22, then the tail tests lo + 21 down to lo.
template <bool MASKED>
bool Sse2BackwardScan(const CScanPlan& plan, const unsigned char* image, uint64_t lo,
                      uint64_t count, uint64_t& offset) {
    for (; count >= 64; count -= 64) {
        const uint64_t base = lo + count - 64;
        if (const uint64_t bits = Sse2Mask64<MASKED>(plan, image, base))
            if (FirstBackward(plan, image, base, bits, offset))
                return true;
    }
    return BackwardTail<MASKED>(plan, image, lo, count, offset);
}

// The target attribute lets this function use AVX2 whatever the rest of the file is built for, so
// it must run only on a processor that has it. The result has the bit layout of Sse2Mask64, put
// together from two 32-byte halves.
template <bool MASKED>
__attribute__((target("avx2"))) inline uint64_t
Avx2Mask64(const CScanPlan& plan, const unsigned char* image, uint64_t base) {
    const __m256i v1 = _mm256_set1_epi8(static_cast<char>(plan.byte1));
    const __m256i v2 = _mm256_set1_epi8(static_cast<char>(plan.byte2));
    const unsigned char* p1 = image + base + plan.pos1;
    const unsigned char* p2 = image + base + plan.pos2;
    __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1));
    __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p2));
    __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1 + 32));
    __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p2 + 32));
    if constexpr (MASKED) {
        const __m256i m1 = _mm256_set1_epi8(static_cast<char>(plan.mask1));
        const __m256i m2 = _mm256_set1_epi8(static_cast<char>(plan.mask2));
        a0 = _mm256_and_si256(a0, m1);
        a1 = _mm256_and_si256(a1, m1);
        b0 = _mm256_and_si256(b0, m2);
        b1 = _mm256_and_si256(b1, m2);
    }
    const __m256i h0 = _mm256_and_si256(_mm256_cmpeq_epi8(a0, v1), _mm256_cmpeq_epi8(b0, v2));
    const __m256i h1 = _mm256_and_si256(_mm256_cmpeq_epi8(a1, v1), _mm256_cmpeq_epi8(b1, v2));
    // movemask returns a signed int whose bit 31 is set when the last byte matches. Going through
    // unsigned first keeps the widening from copying that bit into the upper half, where the
    // second block's results belong.
    return static_cast<uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(h0))) |
           static_cast<uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(h1))) << 32;
}

template <bool MASKED>
__attribute__((target("avx2"))) bool Avx2ForwardScan(const CScanPlan& plan,
                                                     const unsigned char* image, uint64_t lo,
                                                     uint64_t count, uint64_t& offset) {
    uint64_t q = lo;
    for (; count >= 64; q += 64, count -= 64) {
        if (const uint64_t bits = Avx2Mask64<MASKED>(plan, image, q))
            if (FirstForward(plan, image, q, bits, offset))
                return true;
    }
    return ForwardTail<MASKED>(plan, image, q, count, offset);
}

template <bool MASKED>
__attribute__((target("avx2"))) bool Avx2BackwardScan(const CScanPlan& plan,
                                                      const unsigned char* image, uint64_t lo,
                                                      uint64_t count, uint64_t& offset) {
    for (; count >= 64; count -= 64) {
        const uint64_t base = lo + count - 64;
        if (const uint64_t bits = Avx2Mask64<MASKED>(plan, image, base))
            if (FirstBackward(plan, image, base, bits, offset))
                return true;
    }
    return BackwardTail<MASKED>(plan, image, lo, count, offset);
}

// Each anchor compared into a mask of its own, the two ANDed as masks.
template <bool MASKED>
__attribute__((target("avx512f,avx512bw"))) inline uint64_t
Avx512Mask64(const CScanPlan& plan, const unsigned char* image, uint64_t base) {
    const __m512i v1 = _mm512_set1_epi8(static_cast<char>(plan.byte1));
    const __m512i v2 = _mm512_set1_epi8(static_cast<char>(plan.byte2));
    const __m512i a = _mm512_loadu_si512(image + base + plan.pos1);
    const __m512i b = _mm512_loadu_si512(image + base + plan.pos2);
    if constexpr (MASKED) {
        // The bits the masks keep all equal: (x ^ byte) & mask is zero.
        const __m512i m1 = _mm512_set1_epi8(static_cast<char>(plan.mask1));
        const __m512i m2 = _mm512_set1_epi8(static_cast<char>(plan.mask2));
        // testn sets a bit where the AND is zero. With byte 0x40 and mask 0xF0, an image byte 0x4A
        // gives 0x0A after the xor, whose masked part is zero, so it matches.
        return _mm512_testn_epi8_mask(_mm512_xor_si512(a, v1), m1) &
               _mm512_testn_epi8_mask(_mm512_xor_si512(b, v2), m2);
    }
    return _mm512_cmpeq_epi8_mask(a, v1) & _mm512_cmpeq_epi8_mask(b, v2);
}

template <bool MASKED>
__attribute__((target("avx512f,avx512bw"))) bool
Avx512ForwardScan(const CScanPlan& plan, const unsigned char* image, uint64_t lo, uint64_t count,
                  uint64_t& offset) {
    uint64_t q = lo;
    for (; count >= 64; q += 64, count -= 64) {
        if (const uint64_t bits = Avx512Mask64<MASKED>(plan, image, q))
            if (FirstForward(plan, image, q, bits, offset))
                return true;
    }
    return ForwardTail<MASKED>(plan, image, q, count, offset);
}

template <bool MASKED>
__attribute__((target("avx512f,avx512bw"))) bool
Avx512BackwardScan(const CScanPlan& plan, const unsigned char* image, uint64_t lo, uint64_t count,
                   uint64_t& offset) {
    for (; count >= 64; count -= 64) {
        const uint64_t base = lo + count - 64;
        if (const uint64_t bits = Avx512Mask64<MASKED>(plan, image, base))
            if (FirstBackward(plan, image, base, bits, offset))
                return true;
    }
    return BackwardTail<MASKED>(plan, image, lo, count, offset);
}

#endif

} // namespace

// The argument has to tell whether either anchor has a mask other than 0xFF. With false for a
// masked anchor the whole byte would be compared, and places that differ only in the ignored bits
// would be missed.
ScanFunction ScalarForward(bool maskedAnchors) {
    return maskedAnchors ? ScalarMaskedForwardScan : ScalarForwardScan;
}
ScanFunction ScalarBackward(bool maskedAnchors) {
    return maskedAnchors ? ScalarMaskedBackwardScan : ScalarBackwardScan;
}
#if defined(__x86_64__)
ScanFunction Sse2Forward(bool maskedAnchors) {
    return maskedAnchors ? Sse2ForwardScan<true> : Sse2ForwardScan<false>;
}
ScanFunction Sse2Backward(bool maskedAnchors) {
    return maskedAnchors ? Sse2BackwardScan<true> : Sse2BackwardScan<false>;
}
// Returning the pointer executes no AVX2 code; the processor has to support AVX2 by the time the
// function is called through it.
ScanFunction Avx2Forward(bool maskedAnchors) {
    return maskedAnchors ? Avx2ForwardScan<true> : Avx2ForwardScan<false>;
}
ScanFunction Avx2Backward(bool maskedAnchors) {
    return maskedAnchors ? Avx2BackwardScan<true> : Avx2BackwardScan<false>;
}
// These kernels need both AVX-512F and AVX-512BW: the byte compares and tests that yield 64-bit
// masks belong to BW.
ScanFunction Avx512Forward(bool maskedAnchors) {
    return maskedAnchors ? Avx512ForwardScan<true> : Avx512ForwardScan<false>;
}
ScanFunction Avx512Backward(bool maskedAnchors) {
    return maskedAnchors ? Avx512BackwardScan<true> : Avx512BackwardScan<false>;
}
#endif
