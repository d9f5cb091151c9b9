// The second syntax's patterns against today's: a nibble-masked pattern and a pattern
// limited to a section, each beside the plain "??" pattern over the same bytes. The
// patterns occur nowhere, so every row scans its whole range.
#include "scan/Pattern.h"
#include "scan/internal/ByteHistogram.h"
#include "scan/internal/PatternScanner.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr uint64_t IMAGE_SIZE = uint64_t{64} << 20;

// Bytes skewed as code is: a few values common, the rest rare.
const std::vector<unsigned char>& Image() {
    static const std::vector<unsigned char> image = [] {
        std::vector<unsigned char> bytes(IMAGE_SIZE);
        std::mt19937_64 random(5);
        for (unsigned char& b : bytes) {
            const uint64_t r = random();
            b = static_cast<unsigned char>(r % 4 == 0 ? r >> 8 : (r >> 8) % 24);
        }
        return bytes;
    }();
    return image;
}

void Scan(benchmark::State& state, const char* text, uint64_t lo, uint64_t hi) {
    const std::vector<unsigned char>& image = Image();
    CPattern pattern;
    if (!CompileExtendedPattern(text, "", pattern)) {
        state.SkipWithError("pattern not compiled");
        return;
    }
    CByteHistogram histogram;
    histogram.Sample(image.data(), image.size(), false);
    const CPatternScanner scanner(pattern, histogram);
    for (auto _ : state) {
        uint64_t offset = 0;
        benchmark::DoNotOptimize(
            scanner.FindBetween(image.data(), lo, hi - pattern.Length(), true, offset));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (hi - lo)));
}

void Register() {
    const uint64_t whole = IMAGE_SIZE;
    // A section of a quarter of the image, as .text is of a typical one.
    const uint64_t sectionLo = IMAGE_SIZE / 4, sectionHi = IMAGE_SIZE / 2;
    struct CRow {
        const char* name;
        const char* text;
        uint64_t lo, hi;
    } rows[] = {
        {"syntax2/wildcards", "8B 45 ?? 89 ?? 24 ?? E8", 0, whole},
        {"syntax2/nibbles", "8B 45 4? 89 ?C 24 ?? E8", 0, whole},
        {"syntax2/wildcards-in-section", "8B 45 ?? 89 ?? 24 ?? E8", sectionLo, sectionHi},
        {"syntax2/wildcards-quarter-whole", "8B 45 ?? 89 ?? 24 ?? E8", 0, sectionHi - sectionLo},
        {"syntax2/nibbles-only", "8? 4? ?? ?9 ?? 2? ?? E?", 0, whole},
    };
    for (const CRow& row : rows)
        benchmark::RegisterBenchmark(row.name, [row](benchmark::State& state) {
            Scan(state, row.text, row.lo, row.hi);
        })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
