// Address lookups in images with many ranges: each must cost a binary search, not a
// scan of every section or segment.
#include "image/ExecutableImage.h"
#include "tests/support/ImageBuilder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr uint64_t SEGMENT_BYTES = 0x200;

// An ELF32 file with as many loadable segments as the Linux loader accepts at most
// (state.range(0) of them), each of SEGMENT_BYTES, a page apart in memory.
std::string ManySegments(int count) {
    std::vector<CElfSegment> segments;
    const uint64_t first = 0x10000;
    for (int i = 0; i < count; ++i)
        segments.push_back({5, first + i * SEGMENT_BYTES, 0x1000000 + uint64_t(i) * 0x1000,
                            SEGMENT_BYTES, SEGMENT_BYTES});
    return BuildElf(false, segments, first + count * SEGMENT_BYTES);
}

void BM_OffsetToVaAndBack(benchmark::State& state) {
    const std::string bytes = ManySegments(static_cast<int>(state.range(0)));
    CMemoryByteSource source(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    CExecutableImage image;
    if (!image.Parse(source)) {
        state.SkipWithError("the image does not parse");
        return;
    }
    uint64_t offset = 0x10000;
    for (auto _ : state) {
        std::optional<uint64_t> va = image.OffsetToVa(offset);
        CAddressResult back = image.VaToOffset(va.value_or(0));
        benchmark::DoNotOptimize(back);
        offset = 0x10000 + (offset * 7919 + 13) % (bytes.size() - 0x10000);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OffsetToVaAndBack)->Arg(16)->Arg(256)->Arg(2048);

} // namespace

BENCHMARK_MAIN();
