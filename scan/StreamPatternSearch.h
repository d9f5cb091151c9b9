#pragma once

#include "platform/InputLimits.h"
#include "scan/Pattern.h"
#include "scan/TargetWindows.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CByteHistogram;
struct CPreparedPattern;

// Answers pattern queries (pattern, start, direction) over a target that is read
// piece by piece, each exactly as a search of the whole target would: the first match
// in its direction from min(start, size - n). Memory stays bounded by the window size,
// whatever the target's size.
//
// Forward queries are answered in one ascending pass of windows that overlap by the
// longest pattern less one byte, all queries of a window in one shared pass; the pass
// starts at the lowest start, skips windows that no open query needs, and stops once
// every forward query has its answer.
// Backward queries stream from their start toward the beginning, all of them in one
// descending pass that stops once each has its match: a backward match is usually
// close to its start, so this reads far less again than scanning everything below
// every start would cost. The two passes share no query; where a second thread may be
// taken, the descending pass runs beside the ascending one, else after it. Each pass
// reads the window it expects next while it searches the current one (ReadAhead).
class CStreamPatternSearch {
public:
    // Fills buffer with the count bytes from offset on; raises whatever the source
    // raises when it cannot.
    using ReadFunction = std::function<void(uint64_t offset, unsigned char* buffer, size_t count)>;
    // Takes the next count bytes of the target.
    using ByteFunction = std::function<void(const unsigned char* bytes, size_t count)>;

    enum class ReadAhead { Never, WhenSearchIsSlow, Always };

    struct Options {
        // Bytes searched per window (0: chosen by the search), and the largest target
        // read whole.
        size_t windowSize = 0;
        uint64_t wholeReadMax = 8u << 20;
        // Whether the search may take a second thread: for a target read whole, or for
        // the descending pass beside the ascending one.
        bool parallel = true;
        // Whether the next window of a streamed target is read on a second thread
        // while this one is searched.
        ReadAhead readAhead = ReadAhead::WhenSearchIsSlow;
        // How many threads of a pass read the windows of a light search at once, its
        // own among them (0: as many as the processors this process may use allow).
        unsigned readers = 0;
        // When given, every byte of the target once, in order, as the ascending pass reads
        // it (a target read whole at once): a digest shares the search's reads. The pass
        // then reads every window up to the end, those that no query needs too.
        ByteFunction everyByte;
    };

    CStreamPatternSearch(uint64_t size, ReadFunction read);
    CStreamPatternSearch(uint64_t size, ReadFunction read, const Options& options);
    ~CStreamPatternSearch();
    CStreamPatternSearch(const CStreamPatternSearch&) = delete;
    CStreamPatternSearch& operator=(const CStreamPatternSearch&) = delete;

    // Returns the query's index. A query may ask for the next matches in its direction
    // after the first too, up to MAX_MATCHES in all: each next one is the first match
    // from just past the one before.
    size_t Add(const CPattern& pattern, uint64_t start, bool forward, unsigned matches = 1);
    void Run();

    bool IsFound(size_t query) const { return m_queries[query].found > 0; }
    uint64_t GetOffset(size_t query) const { return m_queries[query].offsets[0]; }
    // How many of the matches asked for were found, and where the k-th one is.
    unsigned GetMatchCount(size_t query) const { return m_queries[query].found; }
    uint64_t GetOffset(size_t query, unsigned k) const { return m_queries[query].offsets[k]; }

private:
    struct CQuery {
        size_t pattern = 0; // in m_patterns
        uint64_t start = 0;
        bool forward = true;
        unsigned wanted = 1;
        uint64_t first = 0; // min(start, size - n), then past the last match found
        bool done = false;
        unsigned found = 0;
        std::array<uint64_t, MAX_MATCHES> offsets{};
    };

    void RunWhole();
    // The search of a window read beside the one being searched, done on the thread that
    // read it, for the queries as they stood when it was asked for: it holds for each
    // query whose state is still that when its window is loaded.
    struct CPrescan {
        uint64_t base = 0;
        bool done = false;
        std::vector<size_t> asked;  // in m_queries
        std::vector<CQuery> before; // their state when asked
        std::vector<CQuery> after;  // and once the window was searched
        std::chrono::steady_clock::duration time{};
    };
    // One pass over the windows, ascending for the forward queries or descending for
    // the backward ones; each touches only the queries of its own direction.
    struct CPass {
        // One for each reading thread of the windows; before them, so that they outlive
        // the threads, which fill them.
        std::vector<CPrescan> prescans;
        CTargetWindows windows;
        bool forward;
        std::chrono::steady_clock::duration lastSearchTime{};
        // Whether a window read beside came late: the reading thread gets no processor
        // in time, and each window would wait for it.
        bool besideStalled = false;
        // How many windows to read beside the next one read here: one more each time, up
        // to the readers there are, so that a search that ends early reads little more.
        unsigned besideWindows = 1;
        // The patterns of its queries, by their place in m_patterns, prepared against its
        // histogram once for all its windows; filled before any window is searched and
        // not changed after, so that the reading threads read them as they search.
        std::vector<CPreparedPattern> prepared;
    };

    void RunAscending(CPass& pass);
    void RunDescending(CPass& pass);
    bool SearchWindow(CPass& pass, uint64_t base, uint64_t next);
    // The windows after the one at base in the pass's direction, as many as it reads
    // beside it.
    std::vector<uint64_t> NextWindows(const CPass& pass, uint64_t base) const;
    // The search of the window at next by the reading thread numbered reader, for the
    // queries as they stand.
    CTargetWindows::WindowWork Prescan(CPass& pass, unsigned reader, uint64_t next);
    // Takes what the prescan of the window at base found, for the queries it holds for.
    std::vector<bool> TakePrescan(CPass& pass, uint64_t base);
    const std::vector<CPreparedPattern>& PreparedPatterns(CPass& pass) const;
    void SearchData(std::vector<CQuery>& queries, const unsigned char* data, uint64_t base,
                    uint64_t length, uint64_t chunk, std::vector<size_t> asked, bool parallel,
                    const CByteHistogram* histogram,
                    const std::vector<CPreparedPattern>* prepared) const;
    void Record(CQuery& query, uint64_t offset) const;
    static bool HoldsStart(const CQuery& query, uint64_t base, uint64_t chunk);

    static constexpr std::chrono::microseconds READ_AHEAD_MIN_SEARCH_TIME{150};
    // A window read beside takes tens of microseconds; waiting this long for one means
    // a busy system, where one thread alone goes faster.
    static constexpr std::chrono::milliseconds BESIDE_STALL{1};
    // Threads of a pass that copy windows at once, at most: with the buffers on pages of
    // their own, two copy as fast as four, and each thread more polls for the others.
    static constexpr unsigned MAX_READERS = 2;
    // Windows for a few queries, each scanning on its own: small enough that a window
    // copied out of the system's cache is still in the core's cache when it is scanned.
    // More queries share sweeps that pay for setting up per window: larger windows.
    static constexpr size_t FEW_QUERIES = 8;
    static constexpr size_t FEW_QUERIES_WINDOW = 256u << 10;
    static constexpr size_t MANY_QUERIES_WINDOW = 1u << 20;

    uint64_t m_size;
    ReadFunction m_read;
    Options m_options;
    std::vector<CPattern> m_patterns;
    std::vector<CQuery> m_queries;
    // How many windows a light search reads beside the one it reads, each on a thread
    // of its own.
    unsigned m_besideReaders = 0;
};
