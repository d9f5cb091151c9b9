#pragma once

#include "scan/Pattern.h"
#include "scan/internal/ByteHistogram.h"
#include "scan/internal/ScanKernels.h"

#include <cstdint>

// The filter a scanner runs. Auto takes the widest one the processor offers. Avx512:
// 64 offsets a step in one register, where the processor has AVX-512 (F and BW).
enum class ScanKernel { Auto, Avx2, Sse2, Scalar, Avx512 };

bool IsScanKernelSupported(ScanKernel kernel);
// Makes every scanner use kernel from now on (tests and benchmarks compare them);
// false, with nothing changed, when the processor lacks it.
bool ForceScanKernel(ScanKernel kernel);
// The kernel scanners use now: never Auto.
ScanKernel ActiveScanKernel();

// One pattern prepared for searching: its two rarest fixed bytes (rarest in the image
// the histogram was taken of) filter the offsets, and only those that pass are compared
// whole.
class CPatternScanner {
public:
    CPatternScanner() = default;
    CPatternScanner(const CPattern& pattern, const CByteHistogram& histogram) {
        Prepare(pattern, histogram);
    }
    void Prepare(const CPattern& pattern, const CByteHistogram& histogram);

    uint64_t Length() const { return m_plan.length; }
    // Whether any bit must match (a whole byte or a nibble).
    bool HasFixedByte() const { return m_fixedCount > 0; }
    const CScanPlan& Plan() const { return m_plan; }

    // As FindPattern: the first match from min(start, size - n) in the direction.
    bool Find(const unsigned char* image, uint64_t size, uint64_t start, bool forward,
              uint64_t& offset) const;
    // The lowest (forward) or highest match among the offsets lo to hi, both included;
    // hi + n must not exceed the image.
    bool FindBetween(const unsigned char* image, uint64_t lo, uint64_t hi, bool forward,
                     uint64_t& offset) const;
    bool MatchesAt(const unsigned char* at) const { return m_plan.Verify(at); }

private:
    void PrepareMaskedAnchors();

    CScanPlan m_plan;
    unsigned m_fixedCount = 0;
};
