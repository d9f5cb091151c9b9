#include "scan/StreamPatternSearch.h"

#include "scan/MultiPatternSearch.h"
#include "scan/internal/ByteHistogram.h"
#include "scan/internal/CompiledPatternPass.h"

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
    const size_t pending = static_cast<size_t>(std::count_if(
        m_queries.begin(), m_queries.end(), [](const CQuery& query) { return !query.done; }));
    if (pending == 0)
        return;
    if (pending >= m_options.minCompiledQueries && m_size >= m_options.minCompiledSize &&
        RunCompiled(pending))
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

// All open queries through the compiled matcher; false, with nothing answered, when
// this build or this processor has none or it cannot take these patterns.
bool CStreamPatternSearch::RunCompiled(size_t pending) {
    if (!IsCompiledPassAvailable())
        return false;
    std::vector<CCompiledQuery> asked;
    asked.reserve(pending);
    for (const CQuery& query : m_queries) {
        if (!query.done)
            asked.push_back(CCompiledQuery{&query.pattern, query.first, query.forward});
    }
    if (!RunCompiledPass(asked, m_size, m_read, std::max<uint64_t>(m_options.windowSize, 1)))
        return false;
    size_t k = 0;
    for (CQuery& query : m_queries) {
        if (query.done)
            continue;
        query.done = true;
        query.found = asked[k].found;
        query.offset = asked[k].offset;
        ++k;
    }
    return true;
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
    for (; base < m_size && SearchWindow(windows, base, true); base += windows.Chunk()) {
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
    for (uint64_t index = top / chunk + 1; any && index-- > 0;)
        any = SearchWindow(windows, index * chunk, false);
    for (CQuery& query : m_queries)
        query.done = true; // no match down to the start
}

// Searches the window at base for the open queries of one direction that it holds
// places of: forward ones from their start (or the window's), backward ones from their
// start down. Returns whether any of them is still open afterwards.
bool CStreamPatternSearch::SearchWindow(CWindows& windows, uint64_t base, bool forward) {
    const uint64_t length = windows.Length(base);
    const unsigned char* window = windows.Load(base);
    CMultiPatternSearch::Options options;
    options.parallel = m_options.parallel;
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
