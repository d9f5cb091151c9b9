// The second syntax's patterns against today's: a nibble-masked pattern and a pattern
// limited to a section, each beside the plain "??" pattern over the same bytes, by the
// scanner alone and through the engine's pattern phase. The patterns occur nowhere, so
// every row scans its whole range.
#include "engine/internal/SearchRun.h"
#include "scan/Pattern.h"
#include "scan/internal/ByteHistogram.h"
#include "scan/internal/PatternScanner.h"
#include "tests/support/ImageBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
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
    const CResult<CPattern, CPatternFailure> compiled = CompileExtendedPattern(text, "");
    if (!compiled) {
        state.SkipWithError("pattern not compiled");
        return;
    }
    const CPattern& pattern = *compiled;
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

// A PE file of the image's bytes whose .text section is its second quarter.
const std::vector<unsigned char>& PeImage() {
    static const std::vector<unsigned char> pe = [] {
        const uint32_t quarter = static_cast<uint32_t>(IMAGE_SIZE / 4);
        const std::string headers =
            BuildPe(true, {{".text", quarter, 0x1000, quarter, quarter, PE_CODE}}, 0x400);
        std::vector<unsigned char> bytes = Image();
        std::copy(headers.begin(), headers.end(), bytes.begin());
        return bytes;
    }();
    return pe;
}

// The engine's pattern phase over the PE file in memory, for one entry: the syntax, the
// pattern and the section given, over the first size bytes.
void Phase(benchmark::State& state, int syntax, const char* text, const char* section,
           uint64_t size) {
    const std::vector<unsigned char>& pe = PeImage();
    CValueEntry entry;
    entry.SetProperty(EntryProperty::NAME, "P");
    entry.SetProperty(EntryProperty::TYPE, "PATTERN");
    entry.SetProperty(EntryProperty::VALUE, text);
    if (section)
        entry.SetProperty(EntryProperty::SECTION, section);
    for (auto _ : state) {
        CValueEntry fresh;
        fresh.CopyDefinitionFields(entry);
        CSearchRun run;
        run.entries = std::span<CValueEntry>(&fresh, 1);
        run.syntax = syntax;
        run.target = CTargetReader(pe.data(), size);
        benchmark::DoNotOptimize(FindPatterns(run));
    }
    const uint64_t searched = section ? IMAGE_SIZE / 4 : size;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * searched));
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
    // The same through the engine's pattern phase, the target read in windows: a section
    // of a quarter of the file beside the whole file and a file of a quarter's size.
    const char* plain = "8B 45 ?? 89 ?? 24 ?? E8";
    const struct {
        const char* name;
        int syntax;
        const char* text;
        const char* section;
        uint64_t size;
    } phases[] = {
        {"syntax2/phase/wildcards", 1, plain, nullptr, IMAGE_SIZE},
        {"syntax2/phase/nibbles", 2, "8B 45 4? 89 ?C 24 ?? E8", nullptr, IMAGE_SIZE},
        {"syntax2/phase/wildcards-in-section", 2, plain, ".text", IMAGE_SIZE},
        {"syntax2/phase/wildcards-quarter-file", 1, plain, nullptr, IMAGE_SIZE / 4},
    };
    for (const auto& phase : phases)
        benchmark::RegisterBenchmark(phase.name, [phase](benchmark::State& state) {
            Phase(state, phase.syntax, phase.text, phase.section, phase.size);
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
