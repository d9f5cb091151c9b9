#include "scan/MultiPatternSearch.h"

#include "scan/internal/ByteHistogram.h"
#include "scan/internal/PatternScanner.h"
#include "scan/internal/PatternSweep.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

struct CMultiPatternSearch::CQuery {
    CPattern pattern;
    CPatternScanner scanner;
    uint64_t start = 0;
    bool forward = true;
    bool found = false;
    uint64_t offset = 0;
};

namespace {

// Estimated share of positions holding the three bytes at k, from the pair counts.
double KeyRate(const CByteHistogram& histogram, const CScanPlan& plan, uint64_t k) {
    const unsigned char a = plan.bytes[k], b = plan.bytes[k + 1], c = plan.bytes[k + 2];
    return histogram.PairRate(a, b) * histogram.PairRate(b, c) / histogram.ByteRate(b);
}

// The widest stride for which every remainder has a run of three fixed bytes, the
// rarest run of each remainder taken, and their rates low enough on average.
bool ChooseKeys(const CByteHistogram& histogram, const CMultiPatternSearch::Options& options,
                uint64_t size, const CScanPlan& plan, CSweepQuery& open) {
    for (int s = 1; s >= 0; --s) {
        const unsigned stride = CSweepQuery::STRIDES[s];
        double rate[CSweepQuery::MAX_STRIDE];
        bool have[CSweepQuery::MAX_STRIDE] = {};
        for (uint64_t k = 0; k + 2 < plan.length; ++k) {
            // Keys are whole bytes: a nibble is compared only with the whole pattern.
            if (plan.mask[k] != 0xFF || plan.mask[k + 1] != 0xFF || plan.mask[k + 2] != 0xFF)
                continue;
            const unsigned c = static_cast<unsigned>(k % stride);
            const double r = KeyRate(histogram, plan, k);
            if (!have[c] || r < rate[c]) {
                have[c] = true;
                rate[c] = r;
                open.keys[c] = k;
            }
        }
        double sum = 0;
        bool complete = true;
        for (unsigned c = 0; c < stride; ++c) {
            complete = complete && have[c];
            sum += have[c] ? rate[c] : 0;
        }
        if (!complete || sum / stride > options.maxKeyRate)
            continue;
        open.stride = stride;
        open.lowKey = *std::min_element(open.keys, open.keys + stride);
        open.highKey = *std::max_element(open.keys, open.keys + stride);
        // What the rates lead to expect over the whole image, and some room beyond.
        const double expected = sum / stride * static_cast<double>(size);
        open.candidateLimit =
            options.candidateAllowance + static_cast<uint64_t>(options.candidateFactor * expected);
        return true;
    }
    return false;
}

// The rarest run of fixed bytes of the pattern as long as the shared filter's, for
// that filter; false when it has none, or when even the rarest is too frequent.
bool ChooseRun(const CByteHistogram& histogram, const CMultiPatternSearch::Options& options,
               const CScanPlan& plan, CSweepQuery& open) {
    constexpr unsigned RUN = CSharedFilter::RUN;
    double best = 0;
    bool have = false;
    for (uint64_t k = 0; k + RUN <= plan.length; ++k) {
        if (!std::all_of(plan.mask.begin() + static_cast<ptrdiff_t>(k),
                         plan.mask.begin() + static_cast<ptrdiff_t>(k + RUN),
                         [](unsigned char care) { return care == 0xFF; }))
            continue;
        double rate = histogram.ByteRate(plan.bytes[k]);
        for (unsigned j = 0; j + 1 < RUN; ++j)
            rate *= histogram.PairRate(plan.bytes[k + j], plan.bytes[k + j + 1]) /
                    histogram.ByteRate(plan.bytes[k + j]);
        if (!have || rate < best) {
            have = true;
            best = rate;
            open.runOffset = k;
        }
    }
    if (!have || best > options.maxRunRate)
        return false;
    open.run = CSharedFilter::RunAt(plan.bytes.data() + open.runOffset);
    return true;
}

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
    query->pattern = pattern;
    query->start = start;
    query->forward = forward;
    m_queries.push_back(std::move(query));
    return m_queries.size() - 1;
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
        query->scanner.Prepare(query->pattern, histogram);
        query->found =
            query->scanner.Find(m_image, m_size, query->start, query->forward, query->offset);
        ++m_stats.scanned;
    }
}

void CMultiPatternSearch::RunSweeps() {
    CByteHistogram sampled;
    if (!m_options.histogram)
        sampled.Sample(m_image, m_size, true);
    const CByteHistogram& histogram = m_options.histogram ? *m_options.histogram : sampled;
    std::vector<CSweepQuery> open;
    for (auto& query : m_queries) {
        query->scanner.Prepare(query->pattern, histogram);
        const uint64_t n = query->scanner.Length();
        if (n > m_size)
            continue;
        const uint64_t last = m_size - n;
        const uint64_t first = query->start < last ? query->start : last;
        if (!query->scanner.HasFixedByte()) {
            query->found = true;
            query->offset = first;
            continue;
        }
        CSweepQuery sweep;
        sweep.scanner = &query->scanner;
        sweep.found = &query->found;
        sweep.offset = &query->offset;
        sweep.forward = query->forward;
        sweep.first = first;
        sweep.last = last;
        sweep.keyed = ChooseKeys(histogram, m_options, m_size, query->scanner.Plan(), sweep);
        open.push_back(sweep);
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
    for (CSweepQuery& query : open) {
        if (keyed < m_options.minKeyedQueries)
            query.keyed = false;
        if (!query.keyed && ChooseRun(histogram, m_options, query.scanner->Plan(), query)) {
            query.filtered = true;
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
