#include "engine/MultiPatternSearch.h"

#include <algorithm>
#include <pthread.h>

namespace {

constexpr unsigned STRIDES[2] = {4, 8};

// Estimated share of positions holding the three bytes at k, from the pair counts.
double KeyRate(const CByteHistogram& histogram, const CScanPlan& plan, uint64_t k) {
    const unsigned char a = plan.bytes[k], b = plan.bytes[k + 1], c = plan.bytes[k + 2];
    return histogram.PairRate(a, b) * histogram.PairRate(b, c) / histogram.ByteRate(b);
}

// Runs the two sweeps of own scans, one after the other.
void* RunSweeps(void* sweeps) {
    CPatternSweep** pair = static_cast<CPatternSweep**>(sweeps);
    pair[0]->Run();
    pair[1]->Run();
    return nullptr;
}

} // namespace

CMultiPatternSearch::CMultiPatternSearch(const unsigned char* image, uint64_t size,
                                         const CByteHistogram& histogram)
    : CMultiPatternSearch(image, size, histogram, Options()) {}

CMultiPatternSearch::CMultiPatternSearch(const unsigned char* image, uint64_t size,
                                         const CByteHistogram& histogram, const Options& options)
    : m_image(image), m_size(size), m_histogram(histogram), m_options(options) {}

size_t CMultiPatternSearch::Add(const CPattern& pattern, uint64_t start, bool forward) {
    Query query;
    query.scanner.Prepare(pattern, m_histogram);
    query.start = start;
    query.forward = forward;
    m_queries.push_back(std::move(query));
    return m_queries.size() - 1;
}

// The widest stride for which every remainder has a run of three fixed bytes, the
// rarest run of each remainder taken, and their rates low enough on average.
bool CMultiPatternSearch::ChooseKeys(const CScanPlan& plan, CSweepQuery& open) const {
    for (int s = 1; s >= 0; --s) {
        const unsigned stride = STRIDES[s];
        double rate[CSweepQuery::MAX_STRIDE];
        bool have[CSweepQuery::MAX_STRIDE] = {};
        for (uint64_t k = 0; k + 2 < plan.length; ++k) {
            if (!plan.mask[k] || !plan.mask[k + 1] || !plan.mask[k + 2])
                continue;
            const unsigned c = static_cast<unsigned>(k % stride);
            const double r = KeyRate(m_histogram, plan, k);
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
        if (!complete || sum / stride > m_options.maxKeyRate)
            continue;
        open.stride = stride;
        open.lowKey = *std::min_element(open.keys, open.keys + stride);
        open.highKey = *std::max_element(open.keys, open.keys + stride);
        // What the rates lead to expect over the whole image, and some room beyond.
        const double expected = sum / stride * static_cast<double>(m_size);
        open.candidateLimit = m_options.candidateAllowance +
                              static_cast<uint64_t>(m_options.candidateFactor * expected);
        return true;
    }
    return false;
}

void CMultiPatternSearch::Run() {
    m_stats = Stats();
    std::vector<CSweepQuery> open;
    for (Query& query : m_queries) {
        query.found = false;
        query.offset = 0;
        const uint64_t n = query.scanner.Length();
        if (n > m_size)
            continue;
        const uint64_t last = m_size - n;
        const uint64_t first = query.start < last ? query.start : last;
        if (!query.scanner.HasFixedByte()) {
            query.found = true;
            query.offset = first;
            continue;
        }
        CSweepQuery sweep;
        sweep.scanner = &query.scanner;
        sweep.found = &query.found;
        sweep.offset = &query.offset;
        sweep.forward = query.forward;
        sweep.first = first;
        sweep.last = last;
        sweep.keyed = ChooseKeys(query.scanner.Plan(), sweep);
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
    for (CSweepQuery& query : open) {
        if (keyed < m_options.minKeyedQueries)
            query.keyed = false;
        ++(query.keyed ? m_stats.keyed : m_stats.scanned);
        (query.keyed ? table : query.forward ? forward : backward).Add(query);
    }
    // The descending sweep first: the two threads then read different pages first, and
    // a page read for the first time costs far more than later reads.
    CPatternSweep* own[] = {&backward, &forward};
    pthread_t thread;
    const bool beside = m_options.parallel && pthread_create(&thread, nullptr, RunSweeps, own) == 0;
    table.Run();
    if (beside)
        pthread_join(thread, nullptr);
    else
        RunSweeps(own);
    Count(table);
    Count(forward);
    Count(backward);

    // Backward queries that left the table scan from their start down.
    CPatternSweep rest(m_image, m_size, m_options.blockSize, false);
    for (const CSweepQuery& query : table.Left())
        rest.Add(query);
    rest.Run();
    Count(rest);
}

void CMultiPatternSearch::Count(const CPatternSweep& sweep) {
    m_stats.leftTable += sweep.GetStats().leftTable;
    m_stats.hits += sweep.GetStats().hits;
    m_stats.compared += sweep.GetStats().compared;
}
