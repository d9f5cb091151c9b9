// Where a pattern that was not found comes nearest (FindNearestCandidates), beside the
// scan that did not find it, over 24 MiB and 256 MiB of bytes skewed as code is; one
// pattern and eight at once. The candidates' pass reads every byte once (a table test per
// byte and query), where the scan skips most of them on its rarest bytes: it is the cost
// of a --check that finds a pattern missing, not of any search.
#include "scan/NearestCandidate.h"
#include "scan/Pattern.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

const std::vector<unsigned char>& Image(uint64_t size) {
    static std::vector<unsigned char> image;
    if (image.size() != size) {
        image.resize(size);
        std::mt19937_64 random(5);
        for (unsigned char& b : image) {
            const uint64_t r = random();
            b = static_cast<unsigned char>(r % 4 == 0 ? r >> 8 : (r >> 8) % 24);
        }
    }
    return image;
}

// Patterns cut from the image with two bytes changed, so that none is found as it is.
std::vector<CPattern> Patterns(const std::vector<unsigned char>& image, size_t count) {
    std::vector<CPattern> patterns;
    std::mt19937_64 random(9);
    for (size_t q = 0; q < count; ++q) {
        const uint64_t at = random() % (image.size() - 16);
        std::string text;
        for (size_t k = 0; k < 16; ++k) {
            const unsigned char b = k == 5 || k == 11 ? image[at + k] ^ 0xA5 : image[at + k];
            static const char DIGITS[] = "0123456789ABCDEF";
            text += k == 8 ? std::string("??") : std::string{DIGITS[b >> 4], DIGITS[b & 15]};
            text += ' ';
        }
        patterns.push_back(CompilePattern(text).Value());
    }
    return patterns;
}

void Nearest(benchmark::State& state) {
    const uint64_t size = static_cast<uint64_t>(state.range(0)) << 20;
    const std::vector<unsigned char>& image = Image(size);
    const std::vector<CPattern> patterns = Patterns(image, static_cast<size_t>(state.range(1)));
    std::vector<CNearestQuery> queries;
    for (const CPattern& pattern : patterns)
        queries.push_back({&pattern, 0, true});
    const auto read = [&image](uint64_t offset, unsigned char* buffer, size_t count) {
        std::memcpy(buffer, image.data() + offset, count);
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(FindNearestCandidates(queries, size, read));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The scan that found nothing, for the same bytes and patterns.
void Scan(benchmark::State& state) {
    const uint64_t size = static_cast<uint64_t>(state.range(0)) << 20;
    const std::vector<unsigned char>& image = Image(size);
    const std::vector<CPattern> patterns = Patterns(image, static_cast<size_t>(state.range(1)));
    for (auto _ : state) {
        for (const CPattern& pattern : patterns) {
            uint64_t offset = 0;
            benchmark::DoNotOptimize(FindPattern(image.data(), size, pattern, 0, true, offset));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

BENCHMARK(Nearest)->Args({24, 1})->Args({256, 1})->Args({256, 8})->Unit(benchmark::kMillisecond);
BENCHMARK(Scan)->Args({24, 1})->Args({256, 1})->Args({256, 8})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
