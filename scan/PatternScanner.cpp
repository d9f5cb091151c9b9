#include "scan/internal/PatternScanner.h"

#include "platform/CpuFeatures.h"

#include <atomic>

namespace {

ScanKernel DetectBestKernel() {
#if defined(__x86_64__)
    // The processor and the operating system both have to support the wide registers.
    if (!CpuHasAvx2())
        return ScanKernel::Sse2;
    return CpuHasAvx512Bw() ? ScanKernel::Avx512 : ScanKernel::Avx2;
#else
    return ScanKernel::Scalar;
#endif
}

ScanKernel BestKernel() {
    static const ScanKernel best = DetectBestKernel();
    return best;
}

// Atomic because scans on several threads may read it; relaxed order is enough, as no other data
// is published with it.
std::atomic<ScanKernel> g_forced{ScanKernel::Auto};

ScanFunction KernelFunction(ScanKernel kernel, bool forward, bool masked) {
    switch (kernel) {
#if defined(__x86_64__)
    case ScanKernel::Avx512:
        return forward ? Avx512Forward(masked) : Avx512Backward(masked);
    case ScanKernel::Avx2:
        return forward ? Avx2Forward(masked) : Avx2Backward(masked);
    case ScanKernel::Sse2:
        return forward ? Sse2Forward(masked) : Sse2Backward(masked);
#endif
    default:
        return forward ? ScalarForward(masked) : ScalarBackward(masked);
    }
}

} // namespace

bool IsScanKernelSupported(ScanKernel kernel) {
    switch (kernel) {
    case ScanKernel::Auto:
    case ScanKernel::Scalar:
        return true;
    case ScanKernel::Sse2:
        return BestKernel() != ScanKernel::Scalar;
    case ScanKernel::Avx2:
        return BestKernel() == ScanKernel::Avx2 || BestKernel() == ScanKernel::Avx512;
    case ScanKernel::Avx512:
        return BestKernel() == ScanKernel::Avx512;
    }
    return false;
}

bool ForceScanKernel(ScanKernel kernel) {
    if (!IsScanKernelSupported(kernel))
        return false;
    g_forced.store(kernel, std::memory_order_relaxed);
    return true;
}

ScanKernel ActiveScanKernel() {
    const ScanKernel forced = g_forced.load(std::memory_order_relaxed);
    return forced == ScanKernel::Auto ? BestKernel() : forced;
}

void CPatternScanner::Prepare(const CPattern& pattern, const CByteHistogram& histogram) {
    m_plan = CScanPlan();
    m_fixedCount = 0;
    m_plan.length = pattern.Length();
    m_plan.bytes.assign(m_plan.length, 0);
    m_plan.mask.assign(m_plan.length, 0);

    // The rarest fixed byte filters first; the second anchor is the one that, together
    // with it, is expected least often (a neighbour counts as a byte pair). Bytes of
    // which only a nibble is fixed are compared whole but anchor only a pattern that
    // fixes no whole byte.
    double bestRate = 2.0;
    uint64_t partialCount = 0;
    for (uint64_t k = 0; k < m_plan.length; ++k) {
        const unsigned char care = pattern.Care(k);
        if (care == 0)
            continue;
        m_plan.bytes[k] = static_cast<unsigned char>(pattern.bytes[k] & care);
        m_plan.mask[k] = care;
        if (care != 0xFF) {
            ++partialCount;
            continue;
        }
        ++m_fixedCount;
        const double rate = histogram.ByteRate(pattern.bytes[k]);
        if (rate < bestRate) {
            bestRate = rate;
            m_plan.pos1 = k;
        }
    }
    if (m_fixedCount == 0) {
        if (partialCount != 0)
            PrepareMaskedAnchors();
        return;
    }
    m_plan.byte1 = m_plan.bytes[m_plan.pos1];
    m_plan.pos2 = m_plan.pos1;
    double bestPair = 2.0;
    for (uint64_t k = 0; k < m_plan.length; ++k) {
        if (!pattern.mask[k] || k == m_plan.pos1)
            continue;
        const uint64_t p = m_plan.pos1;
        double rate;
        if (k + 1 == p)
            rate = histogram.PairRate(m_plan.bytes[k], m_plan.bytes[p]);
        else if (p + 1 == k)
            rate = histogram.PairRate(m_plan.bytes[p], m_plan.bytes[k]);
        else
            rate = bestRate * histogram.ByteRate(m_plan.bytes[k]);
        if (rate < bestPair) {
            bestPair = rate;
            m_plan.pos2 = k;
        }
    }
    m_plan.byte2 = m_plan.bytes[m_plan.pos2];
}

// A pattern of nibbles and wildcards: its first and last nibble bytes, compared under
// their masks, filter the offsets.
void CPatternScanner::PrepareMaskedAnchors() {
    bool first = true;
    for (uint64_t k = 0; k < m_plan.length; ++k) {
        if (m_plan.mask[k] == 0)
            continue;
        if (first)
            m_plan.pos1 = k;
        m_plan.pos2 = k;
        first = false;
        ++m_fixedCount;
    }
    m_plan.byte1 = m_plan.bytes[m_plan.pos1];
    m_plan.mask1 = m_plan.mask[m_plan.pos1];
    m_plan.byte2 = m_plan.bytes[m_plan.pos2];
    m_plan.mask2 = m_plan.mask[m_plan.pos2];
    m_plan.maskedAnchors = true;
}

bool CPatternScanner::Find(const unsigned char* image, uint64_t size, uint64_t start, bool forward,
                           uint64_t& offset) const {
    const uint64_t n = m_plan.length;
    if (n > size)
        return false;
    // For size 100 and n = 4, last is 96, so a start of 200 becomes 96.
    const uint64_t last = size - n;
    const uint64_t first = start < last ? start : last;
    return forward ? FindBetween(image, first, last, true, offset)
                   : FindBetween(image, 0, first, false, offset);
}

bool CPatternScanner::FindBetween(const unsigned char* image, uint64_t lo, uint64_t hi,
                                  bool forward, uint64_t& offset) const {
    if (lo > hi)
        return false;
    if (m_fixedCount == 0) {
        offset = forward ? lo : hi;
        return true;
    }
    const ScanFunction scan = KernelFunction(ActiveScanKernel(), forward, m_plan.maskedAnchors);
    return scan(m_plan, image, lo, hi - lo + 1, offset);
}
