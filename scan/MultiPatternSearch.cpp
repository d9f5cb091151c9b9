#include "scan/MultiPatternSearch.h"

#include "scan/internal/ByteHistogram.h"
#include "scan/internal/PatternScanner.h"
#include "scan/internal/PatternSweep.h"
#include "scan/internal/PreparedPattern.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

struct CMultiPatternSearch::CQuery {
    const CPreparedPattern* given = nullptr; // the caller's, or none
    CPreparedPattern own;                    // the pattern, prepared here when not given
    uint64_t start = 0;
    bool forward = true;
    bool found = false;
    uint64_t offset = 0;
};

namespace {

// The two sweeps of own scans, one after the other.
void RunOwnSweeps(CPatternSweep& backward, CPatternSweep& forward) {
    backward.Run();
    forward.Run();
}

} // namespace

void CScanStats::Add(const CScanStats& other) {
    keyed += other.keyed;
    scanned += other.scanned;
    filtered += other.filtered;
    leftTable += other.leftTable;
    hits += other.hits;
    compared += other.compared;
}

CMultiPatternSearch::CMultiPatternSearch(const unsigned char* image, uint64_t size)
    : CMultiPatternSearch(image, size, Options()) {}

CMultiPatternSearch::CMultiPatternSearch(const unsigned char* image, uint64_t size,
                                         const Options& options)
    : m_image(image), m_size(size), m_options(options) {}

CMultiPatternSearch::~CMultiPatternSearch() = default;

size_t CMultiPatternSearch::Add(const CPattern& pattern, uint64_t start, bool forward) {
    auto query = std::make_unique<CQuery>();
    query->own.pattern = pattern;
    query->start = start;
    query->forward = forward;
    m_queries.push_back(std::move(query));
    return m_queries.size() - 1;
}

size_t CMultiPatternSearch::Add(const CPreparedPattern& prepared, uint64_t start, bool forward) {
    auto query = std::make_unique<CQuery>();
    query->given = &prepared;
    query->start = start;
    query->forward = forward;
    m_queries.push_back(std::move(query));
    return m_queries.size() - 1;
}

// The query's pattern prepared against histogram: as the caller gave it, when it was
// given prepared against that one, or prepared here.
const CPreparedPattern& CMultiPatternSearch::Prepared(CQuery& query,
                                                      const CByteHistogram& histogram,
                                                      bool forSweeps) const {
    if (query.given && query.given->histogram == &histogram)
        return *query.given;
    if (query.given)
        query.own.pattern = query.given->pattern;
    PreparePattern(query.own, histogram, m_options, forSweeps);
    return query.own;
}

bool CMultiPatternSearch::IsFound(size_t query) const {
    return m_queries[query]->found;
}

uint64_t CMultiPatternSearch::GetOffset(size_t query) const {
    return m_queries[query]->offset;
}

void CMultiPatternSearch::Run() {
    m_stats = CScanStats();
    for (auto& query : m_queries) {
        query->found = false;
        query->offset = 0;
    }
    if (m_queries.size() < m_options.minSweptQueries)
        RunEach();
    else
        RunSweeps();
}

void CMultiPatternSearch::RunEach() {
    CByteHistogram sampled;
    if (!m_options.histogram)
        sampled.Sample(m_image, m_size, false);
    const CByteHistogram& histogram = m_options.histogram ? *m_options.histogram : sampled;
    for (auto& query : m_queries) {
        const CPatternScanner& scanner = Prepared(*query, histogram, false).scanner;
        query->found = scanner.Find(m_image, m_size, query->start, query->forward, query->offset);
        ++m_stats.scanned;
    }
}

void CMultiPatternSearch::RunSweeps() {
    CByteHistogram sampled;
    if (!m_options.histogram)
        sampled.Sample(m_image, m_size, true);
    const CByteHistogram& histogram = m_options.histogram ? *m_options.histogram : sampled;
    std::vector<CSweepQuery> open;
    std::vector<const CPreparedPattern*> prepared; // of each open query
    for (auto& query : m_queries) {
        const CPreparedPattern& ready = Prepared(*query, histogram, true);
        const uint64_t n = ready.scanner.Length();
        if (n > m_size)
            continue;
        const uint64_t last = m_size - n;
        const uint64_t first = query->start < last ? query->start : last;
        if (!ready.scanner.HasFixedByte()) {
            query->found = true;
            query->offset = first;
            continue;
        }
        CSweepQuery sweep;
        sweep.scanner = &ready.scanner;
        sweep.found = &query->found;
        sweep.offset = &query->offset;
        sweep.forward = query->forward;
        sweep.first = first;
        sweep.last = last;
        sweep.keyed = ready.keyable;
        if (ready.keyable) {
            sweep.stride = ready.stride;
            std::copy(std::begin(ready.keys), std::end(ready.keys), sweep.keys);
            sweep.lowKey = ready.lowKey;
            sweep.highKey = ready.highKey;
            // What the rates lead to expect over the whole image, and some room beyond.
            const double expected = ready.keyRate * static_cast<double>(m_size);
            sweep.candidateLimit = m_options.candidateAllowance +
                                   static_cast<uint64_t>(m_options.candidateFactor * expected);
        }
        open.push_back(sweep);
        prepared.push_back(&ready);
    }
    const size_t keyed = static_cast<size_t>(
        std::count_if(open.begin(), open.end(), [](const CSweepQuery& q) { return q.keyed; }));

    // The keyed queries share the table's sweep; the others scan on their own, backward
    // ones descending, then forward ones ascending, beside it on a second thread when
    // one can be had. Each query writes only its own answer, so nothing else is shared.
    CPatternSweep table(m_image, m_size, m_options.blockSize, true);
    CPatternSweep forward(m_image, m_size, m_options.blockSize, true);
    CPatternSweep backward(m_image, m_size, m_options.blockSize, false);
    size_t runs[2] = {}; // of the queries without keys, backward and forward
    for (size_t i = 0; i < open.size(); ++i) {
        CSweepQuery& query = open[i];
        if (keyed < m_options.minKeyedQueries)
            query.keyed = false;
        if (!query.keyed && prepared[i]->filterable) {
            query.filtered = true;
            query.run = prepared[i]->run;
            query.runOffset = prepared[i]->runOffset;
            ++runs[query.forward];
        }
    }
    for (CSweepQuery& query : open) {
        if (query.filtered && runs[query.forward] < m_options.minFilteredQueries)
            query.filtered = false;
        ++(query.keyed ? m_stats.keyed : query.filtered ? m_stats.filtered : m_stats.scanned);
        (query.keyed ? table : query.forward ? forward : backward).Add(query);
    }
    std::exception_ptr besideFailure;
    {
        // The descending sweep first: the two threads then read different pages first,
        // and a page read for the first time costs far more than later reads. The thread
        // is joined before the sweeps it uses go, even when the table's sweep throws;
        // what it throws itself is thrown again here, on the caller's thread.
        std::jthread beside;
        if (m_options.parallel) {
            try {
                beside = std::jthread([&backward, &forward, &besideFailure] {
                    try {
                        RunOwnSweeps(backward, forward);
                    } catch (...) {
                        besideFailure = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                // No thread to be had: the sweeps run here after the table's.
            }
        }
        table.Run();
        if (!beside.joinable())
            RunOwnSweeps(backward, forward);
    }
    if (besideFailure)
        std::rethrow_exception(besideFailure);
    m_stats.Add(table.GetStats());
    m_stats.Add(forward.GetStats());
    m_stats.Add(backward.GetStats());

    // Backward queries that left the table scan from their start down.
    CPatternSweep rest(m_image, m_size, m_options.blockSize, false);
    for (const CSweepQuery& query : table.Left())
        rest.Add(query);
    rest.Run();
    m_stats.Add(rest.GetStats());
}
