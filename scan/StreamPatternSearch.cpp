#include "scan/StreamPatternSearch.h"

#include "platform/LargeBuffer.h"
#include "platform/ProcessorCount.h"
#include "scan/MultiPatternSearch.h"
#include "scan/TargetWindows.h"
#include "scan/internal/PreparedPattern.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace {

// The settings of the search of one window's bytes.
CMultiPatternSearch::Options SearchOptions(bool parallel, const CByteHistogram* histogram) {
    CMultiPatternSearch::Options options;
    options.parallel = parallel;
    options.histogram = histogram;
    return options;
}

} // namespace

CStreamPatternSearch::CStreamPatternSearch(uint64_t size, ReadFunction read)
    : CStreamPatternSearch(size, std::move(read), Options()) {}

CStreamPatternSearch::CStreamPatternSearch(uint64_t size, ReadFunction read, const Options& options)
    : m_size(size), m_read(std::move(read)), m_options(options) {}

CStreamPatternSearch::~CStreamPatternSearch() = default;

size_t CStreamPatternSearch::Add(const CPattern& pattern, uint64_t start, bool forward,
                                 unsigned matches) {
    CQuery query;
    m_patterns.push_back(pattern);
    query.pattern = m_patterns.size() - 1;
    query.start = start;
    query.forward = forward;
    query.wanted = std::clamp(matches, 1u, MAX_MATCHES);
    m_queries.push_back(std::move(query));
    return m_queries.size() - 1;
}

void CStreamPatternSearch::Run() {
    uint64_t longest = 0;
    for (CQuery& query : m_queries) {
        const CPattern& pattern = m_patterns[query.pattern];
        const uint64_t n = pattern.Length();
        query.done = false;
        query.found = 0;
        query.offsets = {};
        if (n > m_size) {
            query.done = true;
            continue;
        }
        query.first = std::min(query.start, m_size - n);
        // A pattern of wildcards alone matches everywhere.
        if (!pattern.HasFixedBits()) {
            while (!query.done)
                Record(query, query.first);
            continue;
        }
        longest = std::max(longest, n);
    }
    const bool pending = std::any_of(m_queries.begin(), m_queries.end(),
                                     [](const CQuery& query) { return !query.done; });
    if (m_size == 0 || (!pending && !m_options.everyByte))
        return;
    if (m_size <= m_options.wholeReadMax) {
        RunWhole();
        return;
    }
    const size_t pendingCount = static_cast<size_t>(std::count_if(
        m_queries.begin(), m_queries.end(), [](const CQuery& query) { return !query.done; }));
    const uint64_t overlap = longest > 0 ? longest - 1 : 0;
    uint64_t chunk = m_options.windowSize;
    if (chunk == 0 && pendingCount < FEW_QUERIES) {
        chunk = FEW_QUERIES_WINDOW;
    } else if (chunk == 0) {
        // A large window and its overlap fill whole pages, so that the two buffers of a
        // pass share huge pages (each costs a fault and clearing when first touched),
        // unless the patterns are so long that the window would shrink by much.
        chunk = MANY_QUERIES_WINDOW;
        const uint64_t pages =
            (overlap + CLargeBuffer::ALIGNMENT - 1) & ~uint64_t{CLargeBuffer::ALIGNMENT - 1};
        if (pages <= chunk / 8)
            chunk -= pages;
    }
    // The two passes share no query: with a second core they run side by side.
    auto open = [this](bool forward) {
        return std::any_of(m_queries.begin(), m_queries.end(), [forward](const CQuery& query) {
            return query.forward == forward && !query.done;
        });
    };
    // On one processor a second thread only takes turns with this one, at the cost of
    // switching between them: the passes run one after the other, and every window is
    // read where it is searched (unless read-ahead is asked for always).
    const unsigned processors = UsableProcessorCount();
    const bool sideBySide = m_options.parallel && processors > 1 && open(true) && open(false);
    // Each thread reading beside takes a processor of its own; with fewer, the threads
    // would only take turns at copying.
    const unsigned readers = m_options.readers != 0
                                 ? m_options.readers
                                 : std::min(MAX_READERS, processors / (sideBySide ? 2u : 1u));
    m_besideReaders = readers > 1 ? readers - 1 : 0;
    const bool readAhead = m_options.readAhead == ReadAhead::Always ||
                           (m_options.readAhead == ReadAhead::WhenSearchIsSlow && processors > 1);
    const unsigned windowReaders = std::max(m_besideReaders, 1u);
    CPass ascending{std::vector<CPrescan>(windowReaders),
                    CTargetWindows(m_size, chunk, overlap, m_read, readAhead, windowReaders),
                    true,
                    {},
                    false};
    CPass descending{std::vector<CPrescan>(windowReaders),
                     CTargetWindows(m_size, chunk, overlap, m_read, readAhead, windowReaders),
                     false,
                     {},
                     false};
    std::thread beside;
    std::exception_ptr besideFailure;
    if (sideBySide) {
        try {
            beside = std::thread([this, &descending, &besideFailure] {
                try {
                    RunDescending(descending);
                } catch (...) {
                    besideFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: one pass after the other.
        }
    }
    struct CJoin {
        std::thread& thread;
        ~CJoin() {
            if (thread.joinable())
                thread.join();
        }
    } join{beside};
    RunAscending(ascending);
    if (beside.joinable()) {
        beside.join();
        if (besideFailure)
            std::rethrow_exception(besideFailure);
    } else {
        RunDescending(descending);
    }
}

void CStreamPatternSearch::RunWhole() {
    CLargeBuffer image(static_cast<size_t>(m_size));
    m_read(0, image.Data(), static_cast<size_t>(m_size));
    std::vector<size_t> asked;
    for (size_t q = 0; q < m_queries.size(); ++q) {
        if (!m_queries[q].done)
            asked.push_back(q);
    }
    SearchData(m_queries, image.Data(), 0, m_size, m_size, std::move(asked), m_options.parallel,
               nullptr, nullptr);
    if (m_options.everyByte)
        m_options.everyByte(image.Data(), static_cast<size_t>(m_size));
    for (CQuery& query : m_queries)
        query.done = true;
}

// Forward queries: a window at a time from the lowest place needed, until nothing more
// is; every window from the start to the end when every byte is wanted.
void CStreamPatternSearch::RunAscending(CPass& pass) {
    const ByteFunction& everyByte = m_options.everyByte;
    const uint64_t chunk = pass.windows.Chunk();
    uint64_t base = everyByte ? 0 : m_size;
    for (const CQuery& query : m_queries) {
        if (query.forward && !query.done)
            base = std::min(base, query.first);
    }
    while (base < m_size) {
        // Windows that no open query needs yet are not read, unless every byte is wanted:
        // then they are read and not searched.
        uint64_t next = m_size;
        for (const CQuery& query : m_queries) {
            if (query.forward && !query.done)
                next = std::min(next, query.first);
        }
        if (!everyByte) {
            if (next >= m_size)
                break;
            base = std::max(base, next);
        }
        if (next < base + chunk)
            SearchWindow(pass, base, base + chunk);
        else
            pass.windows.Load(base);
        if (everyByte)
            everyByte(pass.windows.Loaded(), static_cast<size_t>(std::min(chunk, m_size - base)));
        base += chunk;
    }
    // Forward queries that reached the end unanswered have no match.
    for (CQuery& query : m_queries) {
        if (query.forward)
            query.done = true;
    }
}

// Backward queries still open: from the window that holds their start down to the
// target's start, until each has its match.
void CStreamPatternSearch::RunDescending(CPass& pass) {
    uint64_t top = 0;
    bool any = false;
    for (const CQuery& query : m_queries) {
        if (!query.forward && !query.done) {
            top = std::max(top, query.first);
            any = true;
        }
    }
    const uint64_t chunk = pass.windows.Chunk();
    for (uint64_t index = top / chunk + 1; any && index-- > 0;) {
        // Windows above every open query's start are not read.
        top = 0;
        for (const CQuery& query : m_queries) {
            if (!query.forward && !query.done)
                top = std::max(top, query.first);
        }
        index = std::min(index, top / chunk);
        any = SearchWindow(pass, index * chunk, index > 0 ? (index - 1) * chunk : m_size);
    }
    for (CQuery& query : m_queries) {
        if (!query.forward)
            query.done = true; // no match down to the start
    }
}

// Searches the window at base for the open queries of one direction that it holds
// places of: forward ones from their start (or the window's), backward ones from their
// start down, while the window at next is read ahead. Returns whether any of them is
// still open afterwards.
bool CStreamPatternSearch::SearchWindow(CPass& pass, uint64_t base, uint64_t next) {
    CTargetWindows& windows = pass.windows;
    const bool forward = pass.forward;
    const uint64_t length = windows.Length(base);
    // Reading ahead while searching pays only when searching a window takes longer than
    // handing a buffer between two threads. A lighter search is bound by copying the
    // target out of the system's cache: the next window is copied beside this one.
    const bool slow = pass.lastSearchTime >= READ_AHEAD_MIN_SEARCH_TIME;
    const bool beside = m_options.readAhead == ReadAhead::WhenSearchIsSlow && !slow &&
                        m_besideReaders > 0 && !pass.besideStalled;
    // The windows read beside are searched there too.
    const auto prescan = [this, &pass](unsigned reader, uint64_t at) {
        return Prescan(pass, reader, at);
    };
    const unsigned char* window =
        beside ? windows.LoadBeside(base, NextWindows(pass, base), prescan) : windows.Load(base);
    if (beside && windows.LastWait() >= BESIDE_STALL)
        pass.besideStalled = true;
    if (beside && windows.LastReader() < 0)
        pass.besideWindows = std::min(pass.besideWindows + 1, m_besideReaders);
    const auto started = std::chrono::steady_clock::now();
    if (m_options.readAhead == ReadAhead::Always ||
        (m_options.readAhead == ReadAhead::WhenSearchIsSlow && slow))
        windows.ReadAhead(next);
    const std::vector<bool> taken = TakePrescan(pass, base);
    std::vector<size_t> asked;
    for (size_t q = 0; q < m_queries.size(); ++q) {
        const CQuery& query = m_queries[q];
        if (query.forward == forward && !query.done && !taken[q] &&
            HoldsStart(query, base, windows.Chunk()))
            asked.push_back(q);
    }
    // A thread started and joined per window costs more than it saves, the more so on
    // a machine that is busy: the windows are searched on this thread alone.
    SearchData(m_queries, window, base, length, windows.Chunk(), std::move(asked), false,
               windows.Histogram(), &PreparedPatterns(pass));
    pass.lastSearchTime = std::chrono::steady_clock::now() - started;
    if (windows.LastReader() >= 0) {
        const CPrescan& prescan = pass.prescans[static_cast<size_t>(windows.LastReader())];
        if (prescan.base == base && prescan.done)
            pass.lastSearchTime = std::max(pass.lastSearchTime, prescan.time);
    }
    return std::any_of(m_queries.begin(), m_queries.end(), [forward](const CQuery& query) {
        return query.forward == forward && !query.done;
    });
}

std::vector<uint64_t> CStreamPatternSearch::NextWindows(const CPass& pass, uint64_t base) const {
    std::vector<uint64_t> nexts;
    const uint64_t chunk = pass.windows.Chunk();
    for (uint64_t k = 1; k <= pass.besideWindows; ++k) {
        if (pass.forward ? base + k * chunk >= m_size : base < k * chunk)
            break;
        nexts.push_back(pass.forward ? base + k * chunk : base - k * chunk);
    }
    return nexts;
}

CTargetWindows::WindowWork CStreamPatternSearch::Prescan(CPass& pass, unsigned reader,
                                                         uint64_t next) {
    // The reading thread has finished with its last prescan: it is asked anew only once
    // the windows read beside before were taken or given up.
    CPrescan& prescan = pass.prescans[reader];
    prescan.base = next;
    prescan.done = false;
    prescan.asked.clear();
    prescan.before.clear();
    const CByteHistogram* histogram = pass.windows.Histogram();
    if (next >= m_size || !histogram)
        return nullptr;
    // Prepared here, before the reading thread is given the work that reads them.
    const std::vector<CPreparedPattern>& prepared = PreparedPatterns(pass);
    const uint64_t chunk = pass.windows.Chunk();
    for (size_t q = 0; q < m_queries.size(); ++q) {
        const CQuery& query = m_queries[q];
        if (query.forward == pass.forward && !query.done && HoldsStart(query, next, chunk)) {
            prescan.asked.push_back(q);
            prescan.before.push_back(query);
        }
    }
    prescan.after = prescan.before;
    return [this, &prescan, next, chunk, histogram, &prepared](const unsigned char* window,
                                                               uint64_t length) {
        const auto started = std::chrono::steady_clock::now();
        std::vector<size_t> all(prescan.after.size());
        for (size_t k = 0; k < all.size(); ++k)
            all[k] = k;
        SearchData(prescan.after, window, next, length, chunk, std::move(all), false, histogram,
                   &prepared);
        prescan.time = std::chrono::steady_clock::now() - started;
        prescan.done = true;
    };
}

std::vector<bool> CStreamPatternSearch::TakePrescan(CPass& pass, uint64_t base) {
    std::vector<bool> taken(m_queries.size(), false);
    // Only the prescan of the thread that read this window: the others may still run.
    const int reader = pass.windows.LastReader();
    if (reader < 0)
        return taken;
    const CPrescan& prescan = pass.prescans[static_cast<size_t>(reader)];
    if (prescan.base != base || !prescan.done)
        return taken;
    for (size_t k = 0; k < prescan.asked.size(); ++k) {
        CQuery& query = m_queries[prescan.asked[k]];
        const CQuery& before = prescan.before[k];
        // A query that the windows searched since moved on has to be searched here anew.
        if (query.first != before.first || query.found != before.found || query.done != before.done)
            continue;
        // Only what a search changes: the other pass reads the rest meanwhile.
        const CQuery& after = prescan.after[k];
        query.first = after.first;
        query.done = after.done;
        query.found = after.found;
        query.offsets = after.offsets;
        taken[prescan.asked[k]] = true;
    }
    return taken;
}

// Whether a window at base holds the place a query goes on from: forward queries take
// part from the chunk that holds their start (or any chunk before it, from the
// chunk's start), backward ones from any window at or below their start.
bool CStreamPatternSearch::HoldsStart(const CQuery& query, uint64_t base, uint64_t chunk) {
    return query.forward ? query.first < base + chunk : query.first >= base;
}

// The patterns of the pass's queries prepared against its histogram, once for all its
// windows; on the pass's own thread, and before the first window is searched.
const std::vector<CPreparedPattern>& CStreamPatternSearch::PreparedPatterns(CPass& pass) const {
    const CByteHistogram* histogram = pass.windows.Histogram();
    if (!pass.prepared.empty() || !histogram)
        return pass.prepared;
    pass.prepared.resize(m_patterns.size());
    for (const CQuery& query : m_queries) {
        if (query.forward != pass.forward || query.done)
            continue;
        CPreparedPattern& prepared = pass.prepared[query.pattern];
        prepared.pattern = m_patterns[query.pattern];
        PreparePattern(prepared, *histogram, SearchOptions(false, histogram), true);
    }
    return pass.prepared;
}

// Searches the length bytes at data, the target's bytes from base on (its chunk and the
// overlap after it), for the queries asked, in rounds: a query that finds a match here and wants
// one more goes on from just past it, in the same bytes as far as they hold its new start.
void CStreamPatternSearch::SearchData(std::vector<CQuery>& queries, const unsigned char* data,
                                      uint64_t base, uint64_t length, uint64_t chunk,
                                      std::vector<size_t> asked, bool parallel,
                                      const CByteHistogram* histogram,
                                      const std::vector<CPreparedPattern>* prepared) const {
    while (!asked.empty()) {
        CMultiPatternSearch search(data, length, SearchOptions(parallel, histogram));
        std::vector<size_t> index(asked.size());
        for (size_t k = 0; k < asked.size(); ++k) {
            const CQuery& query = queries[asked[k]];
            const uint64_t start = query.first > base ? query.first - base : 0;
            // A pattern the pass did not prepare (none is left out) is prepared anew.
            const bool ready = prepared && (*prepared)[query.pattern].histogram == histogram;
            index[k] = ready ? search.Add((*prepared)[query.pattern], start, query.forward)
                             : search.Add(m_patterns[query.pattern], start, query.forward);
        }
        search.Run();
        std::vector<size_t> again;
        for (size_t k = 0; k < asked.size(); ++k) {
            CQuery& query = queries[asked[k]];
            if (!search.IsFound(index[k]))
                continue;
            Record(query, base + search.GetOffset(index[k]));
            if (!query.done && HoldsStart(query, base, chunk))
                again.push_back(asked[k]);
        }
        asked = std::move(again);
    }
}

// Keeps a match; a query that wants another goes on from the next place in its
// direction, if there is one.
void CStreamPatternSearch::Record(CQuery& query, uint64_t offset) const {
    query.offsets[query.found++] = offset;
    const uint64_t last = m_size - m_patterns[query.pattern].Length();
    if (query.found == query.wanted || (query.forward ? offset >= last : offset == 0)) {
        query.done = true;
        return;
    }
    query.first = query.forward ? offset + 1 : offset - 1;
}
