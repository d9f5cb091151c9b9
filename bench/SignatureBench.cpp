// wib2-bench-signature: the time the signature maker takes per pattern on a large
// binary, with the pair index built once per file, and the shape of the patterns made:
// their length, what the wildcards cost against exact bytes, and how many still match
// once in another build.
//
//   wib2-bench-signature --binary=FILE [--count=200] [--other=FILE]
//                        [--definition=OUT.wib] [benchmark flags]
//
// The addresses are call targets in the code, which are function starts, picked at
// random with a fixed seed. With --definition the patterns are written as one
// definition whose [FORMAT] prints each value, and OUT.wib.expected holds the text it
// must print: bench/signature-report.sh checks them through wib2-cli --check.
#include "image/ExecutableImage.h"
#include "platform/File.h"
#include "signature/CallIndex.h"
#include "signature/EntryText.h"
#include "signature/LoadedBuild.h"
#include "signature/MakeRun.h"
#include "signature/MatchNarrowing.h"
#include "signature/PairIndex.h"
#include "signature/SignatureMaker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Defaults apply to each option left out. An empty other or definition turns off the work that
// depends on it.
struct CSettings {
    std::string binary = "/usr/lib/llvm-14/lib/libclang-cpp.so.14";
    std::string other;
    std::string definition;
    size_t count = 200;
};
CSettings g_settings;

CLoadedBuild g_binary;
CLoadedBuild g_other;
std::vector<uint64_t> g_addresses;

// Targets of rel32 calls that land in .text: function starts (calls to the stubs of
// the import table land in .plt).
std::vector<uint64_t> FunctionStarts(const CLoadedBuild& loaded, size_t count) {
    std::set<uint64_t> starts;
    const unsigned char* data = loaded.bytes.data();
    for (const CImageSection& code : loaded.image.Mappings()) {
        if (!code.executable)
            continue;
        const uint64_t end = code.fileOffset + code.fileSize;
        for (uint64_t p = code.fileOffset; p + 5 <= end; ++p) {
            if (data[p] != 0xE8)
                continue;
            const int32_t rel =
                static_cast<int32_t>(data[p + 1] | data[p + 2] << 8 | data[p + 3] << 16 |
                                     static_cast<uint32_t>(data[p + 4]) << 24);
            const uint64_t target = p + 5 + static_cast<int64_t>(rel);
            if (target < code.fileOffset || target >= end)
                continue;
            const CImageSection* section = loaded.image.SectionAtOffset(target);
            if (section && section->name == ".text")
                starts.insert(target);
        }
    }
    std::vector<uint64_t> all(starts.begin(), starts.end());
    std::mt19937_64 random(12345);
    std::shuffle(all.begin(), all.end(), random);
    all.resize(std::min(count, all.size()));
    return all;
}

// The architecture is taken from g_binary, so this must run after that binary is loaded. exact is
// the only setting that differs between the two kinds of pattern compared in BM_PatternShape.
CMakeOptions Options(bool exact) {
    CMakeOptions options;
    options.arch = ArchOfImage(g_binary.image);
    options.exact = exact;
    return options;
}

void BM_BuildPairIndex(benchmark::State& state) {
    for (auto _ : state) {
        // The index is built and destroyed inside the loop, so the time covers both.
        CPairIndex index(g_binary.bytes.data(), g_binary.bytes.size());
        benchmark::DoNotOptimize(index.IsBuilt());
    }
    state.counters["MB"] = static_cast<double>(g_binary.bytes.size()) / (1 << 20);
}

// One pattern per iteration, each for the next address.
void BM_MakePattern(benchmark::State& state) {
    // Made before the loop to keep reading the architecture out of the measured time.
    const CMakeOptions options = Options(false);
    size_t next = 0;
    for (auto _ : state) {
        CMakeResult made = MakeSignature(g_binary.view, g_addresses[next], options);
        bool found = made.HasValue();
        benchmark::DoNotOptimize(found);
        // Wraps round to the first address. main sets the iteration count to the number of
        // addresses, so a run times each of them once. The modulo needs a list that is not empty.
        next = (next + 1) % g_addresses.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// One whole make per iteration, as the command runs it: the file loaded, its address
// resolved, the pattern made and its entries written.
void BM_RunMake(benchmark::State& state) {
    size_t next = 0;
    for (auto _ : state) {
        MakeRunRequest request;
        request.targetPath = g_settings.binary;
        request.address = CAddress{AddressKind::FileOffset, g_addresses[next]};
        CResult<CMakeRun, CMakeRunFailure> run = RunMake(request);
        bool made = run.HasValue();
        benchmark::DoNotOptimize(made);
        next = (next + 1) % g_addresses.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Sorts its own copy, so the caller's order is kept. With an even count it takes the upper of the
// two middle values: 1, 2, 3, 4 gives index 2, the value 3.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The patterns for every address once, with their shape as counters.
void BM_PatternShape(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> lengths, extra;
        double made = 0, throughReference = 0, keepsMoving = 0, survive = 0;
        double worst = 0;
        std::string entries, format, expected;
        for (size_t k = 0; k < g_addresses.size(); ++k) {
            const uint64_t address = g_addresses[k];
            CMakeResult result = MakeSignature(g_binary.view, address, Options(false));
            // An address without a pattern adds nothing to the shape counters or to the
            // definition; the gap between "addresses" and "made" shows how many there were.
            if (!result)
                continue;
            ++made;
            const CSignature& signature = *result;
            const double length = static_cast<double>(signature.pattern.Length());
            lengths.push_back(length);
            worst = std::max(worst, length);
            throughReference += signature.throughReference;
            keepsMoving += signature.keepsMovingBytes;
            CMakeResult exact = MakeSignature(g_binary.view, address, Options(true));
            // Compares like with like: a pattern that goes through a reference is left out, as is
            // an address with no exact pattern. A length of 14 against an exact 11 adds 3.
            if (exact && !signature.throughReference)
                extra.push_back(length - static_cast<double>(exact->pattern.Length()));
            if (g_other.index) {
                uint64_t first = 0;
                const CSignatureFile& other = g_other.view;
                // Takes the first match in the other build, then asks whether it is the only one.
                // The counter records a single match and does not compare its place with the
                // original address.
                if (FindPattern(other.data, other.size, signature.pattern, 0, true, first) &&
                    IsUniqueAt(other, signature.pattern, first))
                    ++survive;
            }
            CEntryRequest request;
            // The name uses the position in g_addresses, so skipped addresses leave gaps in the
            // numbers, while the definition and the expected text still agree on each name.
            request.name = "F" + std::to_string(k);
            CEntryText text = MakeEntries(signature, g_binary.view, Options(false).arch, request);
            entries += text ? *text : std::string();
            format += request.name + "=(" + request.name + ":I64X)\r\n";
            // Large enough for the longest line: F and up to 20 digits, the equals sign, 16 hex
            // digits, CR LF and the final NUL make 41 bytes.
            char line[64];
            std::snprintf(line, sizeof line, "%s=%" PRIX64 "\r\n", request.name.c_str(), address);
            expected += line;
        }
        state.counters["addresses"] = static_cast<double>(g_addresses.size());
        state.counters["made"] = made;
        state.counters["median_len"] = Median(lengths);
        state.counters["worst_len"] = worst;
        state.counters["median_extra_vs_exact"] = Median(extra);
        // The empty case is handled apart to avoid dividing by zero. The sum starts from 0.0
        // because accumulate adds in the type of its start value, and an int would cut off
        // fractions.
        state.counters["mean_extra_vs_exact"] =
            extra.empty() ? 0 : std::accumulate(extra.begin(), extra.end(), 0.0) / extra.size();
        state.counters["via_reference"] = throughReference;
        state.counters["keeps_moving_bytes"] = keepsMoving;
        // Without a second build the counter is left out, so that a missing comparison cannot be
        // read as zero survivors.
        if (g_other.index)
            state.counters["unique_in_other"] = survive;
        if (!g_settings.definition.empty()) {
            // Binary mode writes the CR LF pairs as they stand; text mode on Windows would add a
            // second CR.
            std::ofstream(g_settings.definition, std::ios::binary) << entries << "[FORMAT]\r\n"
                                                                   << format << ".\r\n";
            std::ofstream(g_settings.definition + ".expected", std::ios::binary) << expected;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* prefix) { return arg.substr(std::string(prefix).size()); };
        if (arg.rfind("--binary=", 0) == 0)
            g_settings.binary = value("--binary=");
        else if (arg.rfind("--other=", 0) == 0)
            g_settings.other = value("--other=");
        else if (arg.rfind("--definition=", 0) == 0)
            g_settings.definition = value("--definition=");
        else if (arg.rfind("--count=", 0) == 0)
            g_settings.count = std::stoul(value("--count="));
        else
            rest.push_back(argv[i]);
    }
    if (!g_binary.Load(g_settings.binary)) {
        std::fprintf(stderr, "cannot load %s\n", g_settings.binary.c_str());
        return 1;
    }
    if (!g_settings.other.empty() && !g_other.Load(g_settings.other)) {
        std::fprintf(stderr, "cannot load %s\n", g_settings.other.c_str());
        return 1;
    }
    g_addresses = FunctionStarts(g_binary, g_settings.count);
    if (g_addresses.empty()) {
        std::fprintf(stderr, "no function starts found in %s\n", g_settings.binary.c_str());
        return 1;
    }
    benchmark::RegisterBenchmark("BuildPairIndex", BM_BuildPairIndex)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("MakePattern", BM_MakePattern)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(static_cast<benchmark::IterationCount>(g_addresses.size()));
    benchmark::RegisterBenchmark("RunMake", BM_RunMake)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(
            static_cast<benchmark::IterationCount>(std::min<size_t>(20, g_addresses.size())));
    benchmark::RegisterBenchmark("PatternShape", BM_PatternShape)
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
