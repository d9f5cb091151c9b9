// wib2-bench: the Google Benchmark side of bench/compare.sh. In-process measurements of
// the pattern search, the digest, the loading of the target and the later phases, and
// the programs it is compared with, each run as a process.
//
//   wib2-bench --inputs=DIR --corpus=FILE --cli=WIB2_CLI [--first-release=WIB2_CLI]
//              [benchmark flags]
#include "bench/BenchInputs.h"
#include "definition/Definition.h"
#include "digest/MD5.h"
#include "engine/internal/SearchRun.h"
#include "platform/File.h"
#include "platform/LargeBuffer.h"
#include "scan/MultiPatternSearch.h"
#include "scan/Pattern.h"
#include "scan/internal/ByteHistogram.h"
#include "scan/internal/PatternScanner.h"
#include "tests/support/ReferencePatternSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(WIB2_BENCH_OPENSSL)
#include <openssl/evp.h>
#endif
#if defined(WIB2_BENCH_HYPERSCAN)
#include <hs/hs.h>
#endif

// Passed to posix_spawnp, so that the programs run with the same environment as this process.
extern char** environ;

namespace {

// Filled once by main from the command line and read afterwards by Register and by the benchmark
// bodies. An empty cli leaves out all rows of that program; inputs and corpus must be set, or main
// stops with the usage text.
struct CSettings {
    std::string inputs;
    std::string corpus;
    std::string cli;
    std::string firstRelease; // wib2-cli of the first release, for its rows
};
CSettings g_settings;

// The corpus, read once and kept warm.
struct CCorpus {
    // Owns the memory that data points into. Once main has filled it, it must not be resized,
    // since every scan reads through the bare pointer.
    std::vector<unsigned char> bytes;
    const unsigned char* data = nullptr;
    uint64_t size = 0;
};
CCorpus g_corpus;

// Two parallel lists: patterns[i] is the compiled form of queries[i].text. LoadQuerySet keeps them
// equally long, and the searches index both with one i.
struct CQuerySet {
    std::vector<CBenchQuery> queries;
    std::vector<CPattern> patterns;
};
CQuerySet g_set;      // the 220 queries
CQuerySet g_defQuery; // the PATTERN entries of the 1024-entry definition
CQuerySet g_found;    // those of found200.wib

// Offsets a query looked at, whether it found its pattern or not.
uint64_t Examined(const CPattern& pattern, const CBenchQuery& query, bool found, uint64_t offset) {
    const uint64_t n = pattern.Length();
    if (n > g_corpus.size)
        return 0;
    // The last offset at which the whole pattern still fits; a start beyond it is pulled back to
    // it. In a corpus of 100 bytes a pattern of 10 has last = 90, so a query from 95 begins at 90.
    const uint64_t last = g_corpus.size - n;
    const uint64_t first = query.start < last ? query.start : last;
    // Both ends count, hence the + 1. With last = 90, a forward query from 20 that finds its
    // pattern at 50 looked at 31 offsets, and one that finds nothing at 71. A backward query from
    // 90 that finds nothing went down to 0, which makes 91.
    if (query.forward)
        return (found ? offset : last) - first + 1;
    return first - (found ? offset : 0) + 1;
}

// Runs a program to its end with its output and messages thrown away; false unless it
// exits 0 (or, with anyStatus, exits at all). Its CPU time, user and system, is added to
// cpuSeconds.
bool RunProgram(const std::vector<std::string>& args, bool anyStatus = false,
                double* cpuSeconds = nullptr) {
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which outlive the spawn. The cast is there only
    // because posix_spawnp takes char* elements; the strings are not changed.
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // The argument list must end with a null pointer, which is how the new program finds its end.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // Searches PATH, so that plain names such as "cat" work. The result is an error number, not
    // -1, so anything other than 0 means that no child was started and there is nothing to wait
    // for.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return false;
    int status = 0;
    rusage usage{};
    // Waits again when a signal interrupts the call; otherwise the child would be left unreaped
    // and status unset. wait4 is used rather than waitpid because it also hands over the child's
    // resource usage.
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    // Adds to the caller's sum instead of setting it, so that RunPrograms can total several
    // programs and iterations. The time is added before the exit status is looked at, so a failing
    // program counts too.
    if (cpuSeconds)
        *cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A program ended by a signal has not exited, so it fails even with anyStatus.
    return WIFEXITED(status) && (anyStatus || WEXITSTATUS(status) == 0);
}

// The programs one after the other in each iteration; their CPU time per iteration is
// the counter cpu_ms.
void RunPrograms(benchmark::State& state, const std::vector<std::vector<std::string>>& programs,
                 bool anyStatus = false) {
    double cpu = 0;
    for (auto _ : state) {
        for (const auto& program : programs)
            if (!RunProgram(program, anyStatus, &cpu)) {
                // Leaves the loop at the first failure, so a row never reports a time for a
                // sequence that was only partly run.
                state.SkipWithError(("failed: " + program[0]).c_str());
                return;
            }
    }
    // Seconds to milliseconds, shared out over the iterations: 1.5 s of CPU time in 3 iterations
    // gives 500.
    state.counters["cpu_ms"] = cpu * 1e3 / static_cast<double>(state.iterations());
}

// Drops the file's pages from the system's cache (that file only).
void Evict(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    // Pages not yet written to disk are not dropped by POSIX_FADV_DONTNEED, so they are written
    // out first. Without this a freshly made corpus could stay partly cached and the run would not
    // be cold.
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// Each run with the target evicted first; the cache is filled again afterwards, outside
// the time, so that the measures around it find it as they expect.
void RunProgramsCold(benchmark::State& state, const std::vector<std::string>& program,
                     const std::string& target, bool anyStatus = false) {
    for (auto _ : state) {
        // Only the program stands between the two clock readings; the eviction and the refill stay
        // outside. The measured time reaches the library through SetIterationTime, which takes
        // effect because the cold rows are registered with UseManualTime.
        Evict(target);
        const auto begin = std::chrono::steady_clock::now();
        const bool ok = RunProgram(program, anyStatus);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        // Comes before the check of ok, so that the cache is warm again even when the program
        // failed and the loop is left.
        RunProgram({"cat", target});
        if (!ok) {
            state.SkipWithError(("failed: " + program[0]).c_str());
            return;
        }
    }
}

// "command -v" is built into the shell, so it needs sh to run it; it exits 0 when the name is
// found. The name goes into the command line unquoted and must be a plain word.
bool HasProgram(const char* name) {
    return RunProgram({"sh", "-c", std::string("command -v ") + name});
}

// --- pattern search ---------------------------------------------------------------

#if defined(WIB2_BENCH_HYPERSCAN)
// Hyperscan for comparison: a set's patterns compiled into one streaming database
// ("\xHH" for a byte, "." with DOTALL for "??"); nullptr when it cannot compile them.
hs_database_t* CompileHyperscan(const CQuerySet& set, unsigned flag) {
    std::vector<std::string> expressions;
    for (const CPattern& pattern : set.patterns) {
        std::string text;
        for (size_t k = 0; k < pattern.Length(); ++k) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", pattern.bytes[k]);
            // A mask of zero marks a position where any byte fits. The dot matches a newline byte
            // as well only because every expression is compiled with HS_FLAG_DOTALL.
            text += pattern.mask[k] ? hex : ".";
        }
        expressions.push_back(text);
    }
    // The pointers are taken in a second loop, once expressions has stopped growing. Taken while
    // it grew, they could be left dangling when the vector moves its strings.
    std::vector<const char*> texts;
    std::vector<unsigned> flags(expressions.size(), HS_FLAG_DOTALL | flag), ids;
    for (size_t i = 0; i < expressions.size(); ++i) {
        texts.push_back(expressions[i].c_str());
        // The id that Hyperscan reports with a match is thus the index of the pattern in the set.
        ids.push_back(static_cast<unsigned>(i));
    }
    hs_database_t* database = nullptr;
    hs_compile_error_t* error = nullptr;
    if (hs_compile_multi(texts.data(), flags.data(), ids.data(),
                         static_cast<unsigned>(texts.size()), HS_MODE_STREAM, nullptr, &database,
                         &error) != HS_SUCCESS) {
        hs_free_compile_error(error);
        return nullptr;
    }
    // The caller owns the database and releases it with hs_free_database.
    return database;
}

// The corpus streamed through the database from the page cache in 1 MiB reads.
void StreamHyperscan(const hs_database_t* database, match_event_handler onMatch, void* context) {
    // Static, so that it is allocated on the first call only and later iterations do not pay for
    // it. Calls therefore must not overlap.
    static CLargeBuffer buffer(1 << 20);
    hs_scratch_t* scratch = nullptr;
    hs_stream_t* stream = nullptr;
    hs_alloc_scratch(database, &scratch);
    hs_open_stream(database, 0, &stream);
    const int fd = open(g_settings.corpus.c_str(), O_RDONLY);
    // pread takes its position from at, which moves on by what was really read, so a short read
    // loses nothing. The loop ends at the end of the file or on a read error. Matches that span
    // two reads are still found, since the stream keeps its state between the calls.
    for (off_t at = 0;;) {
        const ssize_t got = pread(fd, buffer.Data(), buffer.Size(), at);
        if (got <= 0)
            break;
        hs_scan_stream(stream, reinterpret_cast<const char*>(buffer.Data()),
                       static_cast<unsigned>(got), 0, scratch, onMatch, context);
        at += got;
    }
    close(fd);
    // Closing a stream can report matches that are known only at the end of the data, so it gets
    // the callback and the context too.
    hs_close_stream(stream, scratch, onMatch, context);
    hs_free_scratch(scratch);
}

// The context is the caller's uint64_t counter. Returning 0 lets the scan go on; any other value
// would make Hyperscan stop it.
int CountMatch(unsigned, unsigned long long, unsigned long long, unsigned, void* context) {
    ++*static_cast<uint64_t*>(context);
    return 0;
}

// The 220 patterns, every match of every pattern reported (what one pass must look at
// to answer starts and directions exactly), compiling included.
void HyperscanStream(benchmark::State& state) {
    uint64_t matches = 0;
    for (auto _ : state) {
        hs_database_t* database = CompileHyperscan(g_set, 0);
        if (!database) {
            state.SkipWithError("hyperscan cannot compile the patterns");
            return;
        }
        // Set back in each iteration, so that the counter shows the matches of one pass and not
        // their sum.
        matches = 0;
        StreamHyperscan(database, CountMatch, &matches);
        hs_free_database(database);
    }
    state.counters["matches"] = static_cast<double>(matches);
}

// The 200 found patterns in single-match mode (one report per pattern, the nearest
// thing it has to a first match), compiled once outside the time.
void HyperscanSingleMatch(benchmark::State& state) {
    hs_database_t* database = CompileHyperscan(g_found, HS_FLAG_SINGLEMATCH);
    if (!database) {
        state.SkipWithError("hyperscan cannot compile the patterns");
        return;
    }
    uint64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        StreamHyperscan(database, CountMatch, &matches);
    }
    hs_free_database(database);
    state.counters["patterns_found"] = static_cast<double>(matches);
}
#endif

// The stretch of the corpus one query of the windowed comparison searches: the 2 MiB
// from its start in its direction, as an image of its own.
struct CWindow {
    const unsigned char* data;
    uint64_t size;
    uint64_t start;
};

constexpr uint64_t WINDOW = 2u << 20;

// A forward window begins at the start, moved down where fewer than 2 MiB remain; a backward one
// ends with the start as its last byte. A backward query from 5,000,000 gets base 2,902,849 and
// the start 2,097,151 within the window. For a backward start in the first 2 MiB the base is 0 and
// the start stays as it is. A start beyond the corpus counts as its last byte.
CWindow WindowOf(const CBenchQuery& query) {
    const uint64_t size = g_corpus.size;
    const uint64_t start = query.start < size ? query.start : size - 1;
    const uint64_t base = query.forward ? std::min(start, size - WINDOW)
                                        : (start + 1 > WINDOW ? start + 1 - WINDOW : 0);
    return CWindow{g_corpus.data + base, WINDOW, start - base};
}

// Offsets a search looked at, whether it found its pattern or not.
uint64_t ExaminedIn(uint64_t size, const CPattern& pattern, uint64_t start, bool forward,
                    bool found, uint64_t offset) {
    // Counts as Examined does, but for an image of any size, such as a window or a 64 MiB input,
    // where a search from the same start has a different last offset.
    const uint64_t n = pattern.Length();
    if (n > size)
        return 0;
    const uint64_t last = size - n;
    const uint64_t first = start < last ? start : last;
    if (forward)
        return (found ? offset : last) - first + 1;
    return first - (found ? offset : 0) + 1;
}

// The straightforward scan against a kernel: every query over its 2 MiB window.
void ScanWindows(benchmark::State& state, ScanKernel kernel, bool naive) {
    // The reference scan uses no kernel, so for it the kernel argument is ignored and none is
    // forced.
    if (!naive && !ForceScanKernel(kernel)) {
        state.SkipWithError("kernel not supported here");
        return;
    }
    // Sampled before the timed loop: these rows leave out the cost of the sample, but include that
    // of building a CPatternScanner for each query.
    CByteHistogram histogram;
    histogram.Sample(g_corpus.data, g_corpus.size, false);
    uint64_t examined = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < g_set.queries.size(); ++i) {
            const CBenchQuery& query = g_set.queries[i];
            const CPattern& pattern = g_set.patterns[i];
            const CWindow window = WindowOf(query);
            uint64_t offset = 0;
            const bool found =
                naive ? ReferenceFindPattern(window.data, window.size, pattern, window.start,
                                             query.forward, offset)
                      : CPatternScanner(pattern, histogram)
                            .Find(window.data, window.size, window.start, query.forward, offset);
            examined +=
                ExaminedIn(window.size, pattern, window.start, query.forward, found, offset);
        }
    }
    // The forced kernel is a setting of the whole process. Left in place, it would also decide how
    // the benchmarks that run after this one scan.
    ForceScanKernel(ScanKernel::Auto);
    // examined has grown over all iterations, which is what the library expects here: it divides
    // the total by the total time.
    state.SetBytesProcessed(static_cast<int64_t>(examined));
}

// The queries one by one over the whole corpus with a forced kernel. Besides the overall
// rate, the slowest rate of a query that looked at 16 MiB or more (shorter ones measure
// the set-up more than the scan).
void ScanKernelSet(benchmark::State& state, ScanKernel kernel) {
    if (!ForceScanKernel(kernel)) {
        state.SkipWithError("kernel not supported here");
        return;
    }
    CByteHistogram histogram;
    histogram.Sample(g_corpus.data, g_corpus.size, false);
    uint64_t examined = 0;
    // A value no real rate reaches, standing for "no query was long enough"; the counter is then
    // left out.
    double slowest = 1e30;
    for (auto _ : state) {
        for (size_t i = 0; i < g_set.queries.size(); ++i) {
            const CBenchQuery& query = g_set.queries[i];
            // Building the scanner falls within the query's time, as it is part of what one search
            // costs.
            const auto begin = std::chrono::steady_clock::now();
            const CPatternScanner scanner(g_set.patterns[i], histogram);
            uint64_t offset = 0;
            const bool found =
                scanner.Find(g_corpus.data, g_corpus.size, query.start, query.forward, offset);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            const uint64_t bytes = Examined(g_set.patterns[i], query, found, offset);
            examined += bytes;
            // In units of 10^9 bytes a second: 16 MiB, or 16,777,216 bytes, in 2 ms give about
            // 8.39. The test for seconds > 0 guards the division against a clock that did not
            // advance.
            if (bytes >= (16u << 20) && seconds > 0)
                slowest = std::min(slowest, bytes / seconds / 1e9);
        }
    }
    ForceScanKernel(ScanKernel::Auto);
    state.SetBytesProcessed(static_cast<int64_t>(examined));
    if (slowest < 1e30)
        state.counters["slowest_GBps"] = slowest;
}

// Searches the first count queries of the set in one CMultiPatternSearch; count must not exceed
// the size of the set. The object is built anew in each iteration, so adding the patterns is
// measured along with Run. With parallel false the same work gives the one-thread row.
void SearchSetTogether(benchmark::State& state, const CQuerySet& set, size_t count,
                       bool parallel = true) {
    CMultiPatternSearch::Options options;
    options.parallel = parallel;
    for (auto _ : state) {
        CMultiPatternSearch search(g_corpus.data, g_corpus.size, options);
        for (size_t i = 0; i < count; ++i)
            search.Add(set.patterns[i], set.queries[i].start, set.queries[i].forward);
        search.Run();
        state.counters["keyed"] = static_cast<double>(search.GetStats().keyed);
    }
}

// The counterpart of SearchSetTogether: the same queries, each with a scanner of its own. The
// histogram is sampled once per iteration, within the time, and shared by all the scanners, so
// that this side pays for its preparation as the other one does.
void SearchSetApart(benchmark::State& state, const CQuerySet& set, size_t count) {
    for (auto _ : state) {
        CByteHistogram histogram;
        histogram.Sample(g_corpus.data, g_corpus.size, false);
        for (size_t i = 0; i < count; ++i) {
            uint64_t offset;
            benchmark::DoNotOptimize(CPatternScanner(set.patterns[i], histogram)
                                         .Find(g_corpus.data, g_corpus.size, set.queries[i].start,
                                               set.queries[i].forward, offset));
        }
    }
}

// The fixed cost of one FindPattern call: the sample of the image it takes first, and a
// whole call that finds its pattern within the first kilobytes.
void SampleSmallHistogram(benchmark::State& state) {
    for (auto _ : state) {
        CByteHistogram histogram;
        histogram.Sample(g_corpus.data, g_corpus.size, false, CByteHistogram::SMALL_BUDGET);
        // Uses a result of the sample, so that the compiler cannot drop the work as unused.
        benchmark::DoNotOptimize(histogram.ByteRate(0));
    }
}

// Makes its pattern from the 16 corpus bytes at 1100 to 1115, so a forward search from 0 ends at
// 1100 or at an earlier copy of them. What is left to measure is mostly the fixed part of the
// call.
void FindEarly(benchmark::State& state) {
    std::string text;
    for (uint64_t k = 1100; k < 1116; ++k) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", g_corpus.data[k]);
        text += hex;
    }
    const CPattern pattern = CompilePattern(text).Value();
    for (auto _ : state) {
        uint64_t offset = 0;
        benchmark::DoNotOptimize(
            FindPattern(g_corpus.data, g_corpus.size, pattern, 0, true, offset));
    }
}

void SampleHistogram(benchmark::State& state) {
    for (auto _ : state) {
        CByteHistogram histogram;
        histogram.Sample(g_corpus.data, g_corpus.size, true);
        benchmark::DoNotOptimize(histogram.ByteRate(0));
    }
}

// --- the in-memory scanner alone, in cycles per byte ---------------------------------

// One FindPattern call over an input of 64 MiB: random bytes, real code (the corpus's
// first 64 MiB) or a run of one byte. The bytes it looked at are its bytes processed;
// compare.sh turns the rate into cycles per byte at the processor's clock.
struct CScanCase {
    // A bare pointer that is not copied: the names must be string literals or otherwise outlive
    // the case. The pattern is a std::string because some of the texts are put together at run
    // time.
    const char* name;
    const char* input; // "random", "code", "00" or "CC"
    std::string pattern;
};

constexpr uint64_t SCAN_INPUT = 64u << 20;

// Each input is made on its first use and then kept, so filling 64 MiB falls outside the timed
// loops and happens once. The caller gets a reference to the static vector. "code" does not come
// here: ScanCyclesPerByte takes the corpus itself for it.
const std::vector<unsigned char>& ScanInput(const std::string& input) {
    static std::vector<unsigned char> random, zeros, traps;
    if (input == "random") {
        if (random.empty()) {
            random.resize(SCAN_INPUT);
            // The fixed seed gives the same bytes in every run, which keeps the rates comparable.
            std::mt19937_64 generator(7);
            for (unsigned char& b : random)
                b = static_cast<unsigned char>(generator() >> 56);
        }
        return random;
    }
    // A run of one byte, then the pattern's last byte at the very end.
    std::vector<unsigned char>& run = input == "00" ? zeros : traps;
    if (run.empty()) {
        run.assign(SCAN_INPUT, input == "00" ? 0x00 : 0xCC);
        // Fifteen equal bytes and this last one match only at the very end, while every offset
        // before it agrees in all but the last byte. Over the full 64 MiB the match lies at
        // 67,108,848, so 67,108,849 offsets are looked at.
        run.back() = input == "00" ? 0x01 : 0xC3;
    }
    return run;
}

void ScanCyclesPerByte(benchmark::State& state, const CScanCase& scan) {
    const bool code = std::string(scan.input) == "code";
    const unsigned char* data = code ? g_corpus.data : ScanInput(scan.input).data();
    const uint64_t size = std::min<uint64_t>(SCAN_INPUT, g_corpus.size);
    // Compiled once before the loop, so compiling is not measured. FindPattern does take its own
    // sample of the image in every call, and that is part of the rate.
    const CResult<CPattern, CPatternFailure> compiled = CompilePattern(scan.pattern);
    if (!compiled) {
        state.SkipWithError("bad pattern");
        return;
    }
    const CPattern& pattern = compiled.Value();
    uint64_t examined = 0;
    for (auto _ : state) {
        uint64_t offset = 0;
        const bool found = FindPattern(data, size, pattern, 0, true, offset);
        examined += ExaminedIn(size, pattern, 0, true, found, offset);
    }
    state.SetBytesProcessed(static_cast<int64_t>(examined));
}

// Builds the rows of ScanCyclesPerByte. It reads g_set and the corpus bytes, so both must be
// loaded before it is called.
std::vector<CScanCase> ScanCases() {
    std::vector<CScanCase> cases = {
        {"random/absent", "random", "3A 9F ?? 17 C2 55 ?? 08 E1 7B 4D ?? 90 26 B8 F3"},
        {"00/run-then-01", "00", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"},
        {"CC/run-then-C3", "CC", "CC CC CC CC CC CC CC CC CC CC CC CC CC CC CC C3"},
        {"code/00-and-FF-only", "code", "00 FF FF 00 00 FF 00 FF FF FF 00 00 FF 00"},
        {"code/frequent-bytes", "code", "48 8B 45 ?? 48 89 C7 E8 ?? ?? ?? ?? 48 8B 45 ?? 0F 0B"},
        {"code/short-frequent", "code", "48 8B ?? ?? 48 89"},
    };
    // Patterns that occur nowhere in the corpus, and one cut from the end of the code.
    int absent = 0;
    // Takes the first three absent queries of the set in file order. They make the scan go through
    // the whole input, because there is no match to stop it early.
    for (const CBenchQuery& query : g_set.queries) {
        if (!query.present && absent < 3) {
            ++absent;
            cases.push_back({absent == 1   ? "code/absent-a"
                             : absent == 2 ? "code/absent-b"
                                           : "code/absent-c",
                             "code", query.text});
        }
    }
    std::string late;
    // Sixteen bytes that begin 4096 before the 64 MiB mark, at 67,104,768: the search ends there,
    // unless the same bytes occur earlier.
    for (uint64_t k = SCAN_INPUT - 4096; k < SCAN_INPUT - 4096 + 16; ++k) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", g_corpus.data[k]);
        late += hex;
    }
    cases.push_back({"code/cut-near-the-end", "code", late});
    return cases;
}

// --- digest and loading -----------------------------------------------------------

void DigestWib2(benchmark::State& state) {
    // Building the digest from the whole corpus and turning it into text are both timed, with
    // nothing carried over between iterations.
    for (auto _ : state) {
        MD5 digest(g_corpus.data, static_cast<size_t>(g_corpus.size));
        benchmark::DoNotOptimize(digest.hex_digest());
    }
    state.SetBytesProcessed(static_cast<int64_t>(g_corpus.size * state.iterations()));
}

#if defined(WIB2_BENCH_OPENSSL)
void DigestOpenssl(benchmark::State& state) {
    for (auto _ : state) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        EVP_Digest(g_corpus.data, g_corpus.size, out, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(g_corpus.size * state.iterations()));
}
#endif

// The alternatives: a heap copy, and a copy into memory asked to use huge pages.
void LoadByRead(benchmark::State& state, bool hugePages) {
    for (auto _ : state) {
        CFile file;
        file.Open(g_settings.corpus, CFile::modeRead);
        const uint64_t length = file.GetLength();
        if (hugePages) {
            // Mapped and unmapped within the loop, so each iteration pays for its page faults as a
            // fresh load does.
            void* memory =
                mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            // The advice has to come before the read, since the read is what first touches the
            // memory and so brings in its pages. It is a request only; the system may still use
            // small pages.
            madvise(memory, length, MADV_HUGEPAGE);
            benchmark::DoNotOptimize(file.Read(memory, length));
            munmap(memory, length);
        } else {
            // new without parentheses leaves the bytes unset, so no pass of zeroing is added to
            // the time of the copy.
            std::unique_ptr<unsigned char[]> copy(new unsigned char[length]);
            benchmark::DoNotOptimize(file.Read(copy.get(), length));
        }
    }
}

// --- later phases -----------------------------------------------------------------

// Reads a definition and runs every phase but the loading, on a small image.
void RunDefinition(benchmark::State& state, const std::string& name) {
    std::string text;
    if (!ReadWholeFile(g_settings.inputs + "/" + name, text)) {
        state.SkipWithError("missing definition");
        return;
    }
    // The graph definitions consist of VALUE entries that refer to each other and to constants, so
    // the image adds next to nothing and the time goes to parsing, ordering and evaluating them.
    static const unsigned char small[4096] = {};
    const std::string work = g_settings.inputs + "/work.tmp";
    for (auto _ : state) {
        CDefinition definition;
        if (!definition.Parse(text)) {
            state.SkipWithError("bad definition");
            return;
        }
        const int count = definition.GetEntryCount();
        // Parsed and copied anew in each iteration, so that every run begins with entries no
        // earlier run has touched. The array must outlive the run, which sees it through a span.
        std::unique_ptr<CValueEntry[]> entries(new CValueEntry[static_cast<size_t>(count)]);
        definition.CopyEntries(entries.get(), count);
        CSearchEngine engine;
        engine.SetFormat(definition.GetFormat());
        engine.SetWorkFilePath(work);
        CSearchRun run =
            StartRun(engine, std::span<CValueEntry>(entries.get(), static_cast<size_t>(count)));
        const CSearchEngine::CRunResult result = RunSearch(run, CTargetReader(small, sizeof small));
        if (!result) {
            state.SkipWithError(result.Error().Text(Language::Japanese).c_str());
            return;
        }
        benchmark::DoNotOptimize(result->resultText);
    }
}

// The pattern phase of the 1024-entry definition alone, on the corpus.
void FindPatternsPhase(benchmark::State& state) {
    std::string text;
    ReadWholeFile(g_settings.inputs + "/def1024.wib", text);
    // Unlike in RunDefinition, parsing stays outside the loop; only copying the entries and the
    // pattern phase are timed.
    CDefinition definition;
    if (!definition.Parse(text)) {
        state.SkipWithError("bad definition");
        return;
    }
    const int count = definition.GetEntryCount();
    for (auto _ : state) {
        std::unique_ptr<CValueEntry[]> entries(new CValueEntry[static_cast<size_t>(count)]);
        definition.CopyEntries(entries.get(), count);
        // Filled by hand with the entries and the target instead of through StartRun, because
        // nothing but FindPatterns is run on it.
        CSearchRun run;
        run.entries = std::span<CValueEntry>(entries.get(), static_cast<size_t>(count));
        run.target = CTargetReader(g_corpus.data, g_corpus.size);
        if (!FindPatterns(run)) {
            state.SkipWithError("a pattern was not found");
            return;
        }
    }
}

// Compiles every query into the place of the same index. It stops at the first text that does not
// compile and leaves the set partly filled, so a set is usable only after true.
bool LoadQuerySet(const std::vector<CBenchQuery>& queries, CQuerySet& set) {
    set.queries = queries;
    set.patterns.assign(queries.size(), CPattern());
    for (size_t i = 0; i < queries.size(); ++i) {
        CResult<CPattern, CPatternFailure> compiled = CompilePattern(queries[i].text);
        if (!compiled)
            return false;
        set.patterns[i] = std::move(*compiled);
    }
    return true;
}

// The PATTERN entries of a definition of the inputs as queries.
bool LoadDefinitionQueries(const std::string& name, CQuerySet& set) {
    std::string text;
    if (!ReadWholeFile(g_settings.inputs + "/" + name, text))
        return false;
    CDefinition definition;
    if (!definition.Parse(text))
        return false; // a bad line
    std::vector<CBenchQuery> queries;
    for (int i = 0; i < definition.GetEntryCount(); ++i) {
        const CValueEntry& entry = definition.GetEntry(i);
        // Entries of other types are passed over, the rest keep their order. def1024.wib yields
        // 400 queries, its 200 cut patterns in both directions, and found200.wib yields 200.
        if (entry.GetType() == EntryType::PATTERN)
            queries.push_back(
                CBenchQuery{true, entry.GetStart(), entry.IsForward(), entry.GetText()});
    }
    return LoadQuerySet(queries, set);
}

// Names every row and binds its arguments; nothing is timed here. The bodies run later, from
// RunSpecifiedBenchmarks, when the locals of this function are gone, so the registered lambdas
// must capture by value. Rows whose program or input file is absent are left out rather than
// failing.
void Register() {
    using benchmark::RegisterBenchmark;
    const std::string& corpus = g_settings.corpus;
    // For rows long enough that one pass suffices. Real time is needed because the library's CPU
    // time covers neither worker threads nor the programs started as processes.
    auto heavy = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    };

    heavy(RegisterBenchmark("scan/naive/windows",
                            [](benchmark::State& s) { ScanWindows(s, ScanKernel::Auto, true); }));
    const std::pair<const char*, ScanKernel> kernels[] = {{"avx512", ScanKernel::Avx512},
                                                          {"avx2", ScanKernel::Avx2},
                                                          {"sse2", ScanKernel::Sse2},
                                                          {"scalar", ScanKernel::Scalar}};
    for (const auto& [name, kernel] : kernels) {
        if (!IsScanKernelSupported(kernel))
            continue;
        // The init capture copies the kernel, as the structured binding it comes from lives only
        // for one round of the loop.
        heavy(RegisterBenchmark(
            (std::string("scan/") + name + "/windows").c_str(),
            [kernel = kernel](benchmark::State& s) { ScanWindows(s, kernel, false); }));
        heavy(RegisterBenchmark(
            (std::string("scan/") + name + "/all220").c_str(),
            [kernel = kernel](benchmark::State& s) { ScanKernelSet(s, kernel); }));
    }
    heavy(RegisterBenchmark("patterns220/one-pass", [](benchmark::State& s) {
        SearchSetTogether(s, g_set, g_set.queries.size());
    }));
    heavy(RegisterBenchmark("patterns220/one-by-one", [](benchmark::State& s) {
        SearchSetApart(s, g_set, g_set.queries.size());
    }));
    for (size_t count : {25, 100, 400}) {
        // A set with too few patterns skips the row, since both searches index the set up to count
        // without a check of their own.
        if (count > g_defQuery.queries.size())
            continue;
        heavy(RegisterBenchmark(
            ("defpatterns/one-pass/" + std::to_string(count)).c_str(),
            [count](benchmark::State& s) { SearchSetTogether(s, g_defQuery, count); }));
        heavy(RegisterBenchmark(
            ("defpatterns/one-pass-one-thread/" + std::to_string(count)).c_str(),
            [count](benchmark::State& s) { SearchSetTogether(s, g_defQuery, count, false); }));
        heavy(RegisterBenchmark(
            ("defpatterns/one-by-one/" + std::to_string(count)).c_str(),
            [count](benchmark::State& s) { SearchSetApart(s, g_defQuery, count); }));
    }
    RegisterBenchmark("histogram/sample", SampleHistogram)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("histogram/sample-16k", SampleSmallHistogram)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("find/found-at-1100", FindEarly)->Unit(benchmark::kMicrosecond);
    // These are short enough to repeat, so instead of one pass they run for at least 0.2 s. The
    // case is captured by value because the list ends with the loop.
    for (const CScanCase& scan : ScanCases())
        RegisterBenchmark(("cpb/" + std::string(scan.name)).c_str(),
                          [scan](benchmark::State& s) { ScanCyclesPerByte(s, scan); })
            ->MinTime(0.2)
            ->Unit(benchmark::kMicrosecond);
    heavy(RegisterBenchmark("phase/find-patterns-def1024", FindPatternsPhase));

#if defined(WIB2_BENCH_HYPERSCAN)
    heavy(RegisterBenchmark("patterns220/hyperscan", HyperscanStream));
    heavy(RegisterBenchmark("e2e/found200/hyperscan-single-match", HyperscanSingleMatch));
#endif
    heavy(RegisterBenchmark("md5/wib2", DigestWib2));
#if defined(WIB2_BENCH_OPENSSL)
    heavy(RegisterBenchmark("md5/openssl-lib", DigestOpenssl));
#endif
    if (HasProgram("openssl"))
        heavy(RegisterBenchmark("md5/openssl-cli", [corpus](benchmark::State& s) {
            RunPrograms(s, {{"openssl", "md5", corpus}});
        }));

    heavy(RegisterBenchmark("load/read-heap", [](benchmark::State& s) { LoadByRead(s, false); }));
    heavy(
        RegisterBenchmark("load/read-hugepages", [](benchmark::State& s) { LoadByRead(s, true); }));

    RegisterBenchmark("graph/chain1024", [](benchmark::State& s) {
        RunDefinition(s, "chain1024.wib");
    })->Unit(benchmark::kMillisecond);
    RegisterBenchmark("graph/earlier1024", [](benchmark::State& s) {
        RunDefinition(s, "earlier1024.wib");
    })->Unit(benchmark::kMillisecond);

    // wib2-bench-inputs writes the rules as text, rules.yar; this is their compiled form, which -C
    // tells yara to expect, so compiling them is not in the time. Without a readable file there is
    // no row.
    const std::string rules = g_settings.inputs + "/rules.yarc";
    if (access(rules.c_str(), R_OK) == 0 && HasProgram("yara"))
        heavy(RegisterBenchmark("patterns220/yara", [rules, corpus](benchmark::State& s) {
            RunPrograms(s, {{"yara", "-w", "-C", rules, corpus}});
        }));
    const std::string definition = g_settings.inputs + "/def1024.wib";
    if (!g_settings.cli.empty())
        heavy(
            RegisterBenchmark("whole/wib2-cli-def1024", [definition, corpus](benchmark::State& s) {
                RunPrograms(s, {{g_settings.cli, definition, corpus}});
            }));
    heavy(RegisterBenchmark("whole/floor-cat+md5sum", [corpus](benchmark::State& s) {
        RunPrograms(s, {{"cat", corpus}, {"md5sum", corpus}});
    }));

    // End to end, each beside what it is compared with.
    if (g_settings.cli.empty())
        return;
    const std::string& cli = g_settings.cli;
    const std::string& in = g_settings.inputs;
    // Registers one program as a row of its own. anyStatus is set for the runs whose patterns
    // include absent ones, where an exit status other than 0 is an expected answer and not a
    // failure. Capturing by reference is fine here, as the helper is called only within Register;
    // the inner lambda holds copies.
    auto program = [&](const char* name, std::vector<std::string> args, bool anyStatus = false) {
        heavy(RegisterBenchmark(
            name, [args, anyStatus](benchmark::State& s) { RunPrograms(s, {args}, anyStatus); }));
    };
    program("e2e/absent-one/wib2-cli", {cli, in + "/absent1.wib", corpus}, true);
    program("e2e/absent-one/cat", {"cat", corpus});
    program("e2e/check220/wib2-cli", {cli, "--check", in + "/check220.wib", corpus}, true);
    const std::string sparse = in + "/sparse4g.bin";
    // The sparse file is optional, as wib2-bench-inputs does not make it.
    if (access(sparse.c_str(), R_OK) == 0)
        program("e2e/first-mib-of-4gib/wib2-cli", {cli, in + "/firstmib.wib", sparse});
    program("e2e/small-1k/wib2-cli", {cli, in + "/small.wib", in + "/small.bin"});
    program("e2e/small-1k/cat", {"cat", in + "/small.bin"});
    program("e2e/found200/wib2-cli", {cli, in + "/found200.wib", corpus});
    program("e2e/found200md5/wib2-cli", {cli, in + "/found200md5.wib", corpus});
    for (const char* count : {"10", "100", "1000"})
        program(("e2e/entries" + std::string(count) + "/wib2-cli").c_str(),
                {cli, in + "/entries" + count + ".wib", corpus});
    // From a cold cache: the corpus evicted before each run.
    auto cold = [&](const std::string& name, std::vector<std::string> args) {
        // Any exit status is accepted for the cold rows, since one of them searches for an absent
        // pattern. UseManualTime makes the library take the time set in RunProgramsCold, without
        // the eviction and the refill.
        RegisterBenchmark(
            name.c_str(),
            [args, corpus](benchmark::State& s) { RunProgramsCold(s, args, corpus, true); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    cold("e2e/cold-found200/wib2-cli", {cli, in + "/found200.wib", corpus});
    cold("e2e/cold-absent-one/wib2-cli", {cli, in + "/absent1.wib", corpus});
    cold("e2e/cold/cat", {"cat", corpus});
    if (!g_settings.firstRelease.empty()) {
        // The first release reads the whole target into memory: no 4 GiB row for it.
        const std::string& first = g_settings.firstRelease;
        program("e2e/found200/first-release", {first, in + "/found200.wib", corpus});
        program("e2e/found200md5/first-release", {first, in + "/found200md5.wib", corpus});
        program("e2e/absent-one/first-release", {first, in + "/absent1.wib", corpus}, true);
        program("e2e/check220/first-release", {first, "--check", in + "/check220.wib", corpus},
                true);
        program("e2e/small-1k/first-release", {first, in + "/small.wib", in + "/small.bin"});
        program("whole/first-release-def1024", {first, definition, corpus});
    }
    // One process works through all 2,000 targets, whereas the next row starts one process per
    // target; the difference shows what starting up costs.
    program("e2e/batch2000/wib2-cli",
            {cli, "--json", in + "/batch.wib", "--targets-from", in + "/batch.txt"});
    // With sh -c the first argument after the script becomes $0, so $0 is the program, $1 the
    // definition and $2 the list of targets. "IFS=" and -r keep each path as written, with its
    // spaces and backslashes. The shell exits with the status of the last run in the loop.
    program("e2e/batch2000/shell-loop",
            {"sh", "-c", "while IFS= read -r f; do \"$0\" --json \"$1\" \"$f\"; done < \"$2\"", cli,
             in + "/batch.wib", in + "/batch.txt"});
}

// Accepts only the exact name followed by "=": for "--cli", "--cli=x" gives "x", while "--clip=x"
// is refused. Reading arg[length] stays within the string, because the comparison before it has
// shown that arg is at least that long. On false, value is left as it was.
bool TakeFlag(const char* arg, const char* name, std::string& value) {
    const size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0 || arg[length] != '=')
        return false;
    value = arg + length + 1;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // What is not one of the four settings goes on to the benchmark library. argv[0] is kept in
    // front, where the library expects the program's name. A setting given twice takes its last
    // value.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && (TakeFlag(argv[i], "--inputs", g_settings.inputs) ||
                      TakeFlag(argv[i], "--corpus", g_settings.corpus) ||
                      TakeFlag(argv[i], "--cli", g_settings.cli) ||
                      TakeFlag(argv[i], "--first-release", g_settings.firstRelease)))
            continue;
        rest.push_back(argv[i]);
    }
    std::vector<CBenchQuery> queries;
    // The order matters: the paths are tested before they are used, and queries.txt is read before
    // it is compiled into g_set. Any failure here, a missing or malformed input file included,
    // ends with the usage text.
    if (g_settings.inputs.empty() || g_settings.corpus.empty() ||
        !ReadBenchQueries(g_settings.inputs + "/queries.txt", queries) ||
        !LoadQuerySet(queries, g_set) || !LoadDefinitionQueries("def1024.wib", g_defQuery) ||
        !LoadDefinitionQueries("found200.wib", g_found)) {
        std::fprintf(stderr, "usage: wib2-bench --inputs=DIR --corpus=FILE [--cli=WIB2_CLI] "
                             "[benchmark flags]\n(make DIR with wib2-bench-inputs)\n");
        return 64;
    }
    std::string corpus;
    if (!ReadWholeFile(g_settings.corpus, corpus)) {
        std::fprintf(stderr, "cannot read %s\n", g_settings.corpus.c_str());
        return 1;
    }
    g_corpus.bytes.assign(corpus.begin(), corpus.end());
    // Set only after the assignment, which allocates the memory it points to.
    g_corpus.data = g_corpus.bytes.data();
    g_corpus.size = g_corpus.bytes.size();

    int count = static_cast<int>(rest.size());
    // Initialize takes out the flags it knows and lowers count, so whatever is then left beyond
    // the program's name is unknown and ends the run.
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data()))
        return 64;
    // Comes after the settings, the query sets and the corpus are loaded: the command lines are
    // built from the settings, and ScanCases cuts a pattern out of the corpus.
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
