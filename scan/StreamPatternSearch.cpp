#include "scan/StreamPatternSearch.h"

#include "scan/MultiPatternSearch.h"
#include "scan/internal/ByteHistogram.h"

#include <algorithm>
#include <memory>

// The windows of the target, read one at a time into one reused buffer.
class CStreamPatternSearch::CWindows {
public:
    CWindows(uint64_t size, uint64_t chunk, uint64_t overlap, const ReadFunction& read)
        : m_size(size), m_chunk(chunk), m_overlap(overlap), m_read(read) {}

    uint64_t Chunk() const { return m_chunk; }
    // Bytes of the window at base: its chunk and the overlap after it, as far as the
    // target goes.
    uint64_t Length(uint64_t base) const { return std::min(m_chunk + m_overlap, m_size - base); }

    const unsigned char* Load(uint64_t base) {
        if (!m_buffer)
            m_buffer.reset(new unsigned char[m_chunk + m_overlap]);
        m_read(base, m_buffer.get(), static_cast<size_t>(Length(base)));
        if (!m_histogram) {
            // Taken once, of the first window read: the rates only steer the speed.
            m_histogram = std::make_unique<CByteHistogram>();
            m_histogram->Sample(m_buffer.get(), Length(base), true);
        }
        return m_buffer.get();
    }

    const CByteHistogram* Histogram() const { return m_histogram.get(); }

private:
    uint64_t m_size;
    uint64_t m_chunk;
    uint64_t m_overlap;
    const ReadFunction& m_read;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::unique_ptr<CByteHistogram> m_histogram;
};

CStreamPatternSearch::CStreamPatternSearch(uint64_t size, ReadFunction read)
    : CStreamPatternSearch(size, std::move(read), Options()) {}

CStreamPatternSearch::CStreamPatternSearch(uint64_t size, ReadFunction read, const Options& options)
    : m_size(size), m_read(std::move(read)), m_options(options) {}

CStreamPatternSearch::~CStreamPatternSearch() = default;

size_t CStreamPatternSearch::Add(const CPattern& pattern, uint64_t start, bool forward) {
    CQuery query;
    query.pattern = pattern;
    query.start = start;
    query.forward = forward;
    m_queries.push_back(std::move(query));
    return m_queries.size() - 1;
}

void CStreamPatternSearch::Run() {
    uint64_t longest = 0;
    for (CQuery& query : m_queries) {
        const uint64_t n = query.pattern.Length();
        query.done = query.found = false;
        query.offset = 0;
        if (n > m_size) {
            query.done = true;
            continue;
        }
        query.first = std::min(query.start, m_size - n);
        // A pattern of wildcards alone matches where its search starts.
        if (std::count(query.pattern.mask.begin(), query.pattern.mask.end(), 1) == 0) {
            query.done = query.found = true;
            query.offset = query.first;
            continue;
        }
        longest = std::max(longest, n);
    }
    const bool pending = std::any_of(m_queries.begin(), m_queries.end(),
                                     [](const CQuery& query) { return !query.done; });
    if (!pending)
        return;
    if (m_size <= m_options.wholeReadMax) {
        RunWhole();
        return;
    }
    const uint64_t chunk = std::max<uint64_t>(m_options.windowSize, 1);
    CWindows windows(m_size, chunk, longest > 0 ? longest - 1 : 0, m_read);
    RunAscending(windows);
    RunDescending(windows);
}

void CStreamPatternSearch::RunWhole() {
    std::unique_ptr<unsigned char[]> image(new unsigned char[m_size ? m_size : 1]);
    m_read(0, image.get(), static_cast<size_t>(m_size));
    CMultiPatternSearch::Options options;
    options.parallel = m_options.parallel;
    CMultiPatternSearch search(image.get(), m_size, options);
    std::vector<size_t> asked(m_queries.size(), 0);
    for (size_t q = 0; q < m_queries.size(); ++q) {
        if (!m_queries[q].done)
            asked[q] = search.Add(m_queries[q].pattern, m_queries[q].start, m_queries[q].forward);
    }
    search.Run();
    for (size_t q = 0; q < m_queries.size(); ++q) {
        CQuery& query = m_queries[q];
        if (query.done)
            continue;
        query.done = true;
        query.found = search.IsFound(asked[q]);
        query.offset = search.GetOffset(asked[q]);
    }
}

// Forward queries: a window at a time from the lowest place needed, until nothing more
// is.
void CStreamPatternSearch::RunAscending(CWindows& windows) {
    uint64_t base = m_size;
    for (const CQuery& query : m_queries) {
        if (!query.done && query.forward)
            base = std::min(base, query.first);
    }
    while (base < m_size) {
        // Windows that no open query needs yet are not read.
        uint64_t next = m_size;
        for (const CQuery& query : m_queries) {
            if (!query.done && query.forward)
                next = std::min(next, query.first);
        }
        if (next >= m_size)
            break;
        base = std::max(base, next);
        SearchWindow(windows, base, true);
        base += windows.Chunk();
    }
    // Forward queries that reached the end unanswered have no match.
    for (CQuery& query : m_queries) {
        if (query.forward)
            query.done = true;
    }
}

// Backward queries still open: from the window that holds their start down to the
// target's start, until each has its match.
void CStreamPatternSearch::RunDescending(CWindows& windows) {
    uint64_t top = 0;
    bool any = false;
    for (const CQuery& query : m_queries) {
        if (!query.done) {
            top = std::max(top, query.first);
            any = true;
        }
    }
    const uint64_t chunk = windows.Chunk();
    for (uint64_t index = top / chunk + 1; any && index-- > 0;) {
        // Windows above every open query's start are not read.
        top = 0;
        for (const CQuery& query : m_queries) {
            if (!query.done)
                top = std::max(top, query.first);
        }
        index = std::min(index, top / chunk);
        any = SearchWindow(windows, index * chunk, false);
    }
    for (CQuery& query : m_queries)
        query.done = true; // no match down to the start
}

// Searches the window at base for the open queries of one direction that it holds
// places of: forward ones from their start (or the window's), backward ones from their
// start down. Returns whether any of them is still open afterwards.
bool CStreamPatternSearch::SearchWindow(CWindows& windows, uint64_t base, bool forward) {
    const uint64_t length = windows.Length(base);
    const unsigned char* window = windows.Load(base);
    // A thread started and joined per window costs more than it saves, the more so on
    // a machine that is busy: the windows are searched on this thread alone.
    CMultiPatternSearch::Options options;
    options.parallel = false;
    options.histogram = windows.Histogram();
    CMultiPatternSearch search(window, length, options);
    std::vector<size_t> asked(m_queries.size(), SIZE_MAX);
    for (size_t q = 0; q < m_queries.size(); ++q) {
        const CQuery& query = m_queries[q];
        if (query.done || query.forward != forward)
            continue;
        if (forward && query.first < base + windows.Chunk())
            asked[q] = search.Add(query.pattern, query.first > base ? query.first - base : 0, true);
        else if (!forward && query.first >= base)
            asked[q] = search.Add(query.pattern, query.first - base, false);
    }
    search.Run();
    bool open = false;
    for (size_t q = 0; q < m_queries.size(); ++q) {
        CQuery& query = m_queries[q];
        if (query.done || query.forward != forward)
            continue;
        if (asked[q] != SIZE_MAX && search.IsFound(asked[q])) {
            query.done = query.found = true;
            query.offset = base + search.GetOffset(asked[q]);
        }
        open = open || !query.done;
    }
    return open;
}
