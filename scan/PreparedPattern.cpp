#include "scan/internal/PreparedPattern.h"

#include "scan/internal/SharedFilter.h"

#include <algorithm>

namespace {

// Estimated share of positions holding the three bytes at k, from the pair counts.
double KeyRate(const CByteHistogram& histogram, const CScanPlan& plan, uint64_t k) {
    const unsigned char a = plan.bytes[k], b = plan.bytes[k + 1], c = plan.bytes[k + 2];
    return histogram.PairRate(a, b) * histogram.PairRate(b, c) / histogram.ByteRate(b);
}

// The widest stride for which every remainder has a run of three fixed bytes, the
// rarest run of each remainder taken, and their rates low enough on average.
bool ChooseKeys(const CByteHistogram& histogram, const CMultiPatternSearch::Options& options,
                const CScanPlan& plan, CPreparedPattern& prepared) {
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
                prepared.keys[c] = k;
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
        prepared.stride = stride;
        prepared.lowKey = *std::min_element(prepared.keys, prepared.keys + stride);
        prepared.highKey = *std::max_element(prepared.keys, prepared.keys + stride);
        prepared.keyRate = sum / stride;
        return true;
    }
    return false;
}

// The rarest run of fixed bytes of the pattern as long as the shared filter's, for
// that filter; false when it has none, or when even the rarest is too frequent.
bool ChooseRun(const CByteHistogram& histogram, const CMultiPatternSearch::Options& options,
               const CScanPlan& plan, CPreparedPattern& prepared) {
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
            prepared.runOffset = k;
        }
    }
    if (!have || best > options.maxRunRate)
        return false;
    prepared.run = CSharedFilter::RunAt(plan.bytes.data() + prepared.runOffset);
    return true;
}

} // namespace

void PreparePattern(CPreparedPattern& prepared, const CByteHistogram& histogram,
                    const CMultiPatternSearch::Options& options, bool forSweeps) {
    CPattern pattern = std::move(prepared.pattern);
    prepared = CPreparedPattern();
    prepared.pattern = std::move(pattern);
    prepared.histogram = &histogram;
    prepared.scanner.Prepare(prepared.pattern, histogram);
    if (!forSweeps)
        return;
    const CScanPlan& plan = prepared.scanner.Plan();
    prepared.keyable = ChooseKeys(histogram, options, plan, prepared);
    prepared.filterable = ChooseRun(histogram, options, plan, prepared);
}
