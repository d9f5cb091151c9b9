// Pattern search: gives every PATTERN entry the offset at which its bytes occur.
#include "engine/internal/SearchRun.h"
#include "scan/Pattern.h"
#include "scan/StreamPatternSearch.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this size the digest is not worth a thread of its own.
constexpr uint64_t DIGEST_THREAD_MIN = 4u << 20;

// A run that keeps going: every pattern found takes its offset unless it is withheld;
// the bad ones and those not found are left unresolved, in entry order, so that the
// first of them is the failure reported.
CPhaseResult KeepFoundPatterns(CSearchRun& run, const CStreamPatternSearch& search,
                               const std::vector<int>& owners, const std::vector<int>& bad) {
    size_t k = 0, b = 0;
    while (k < owners.size() || b < bad.size()) {
        if (b < bad.size() && (k == owners.size() || bad[b] < owners[k])) {
            const int i = bad[b++];
            static_cast<void>(
                LeaveUnresolved(run, i, {SearchError::BadPattern, run.entries[i].GetName()}));
            continue;
        }
        const int i = owners[k];
        if (!search.IsFound(k))
            static_cast<void>(
                LeaveUnresolved(run, i, {SearchError::PatternNotFound, run.entries[i].GetName()}));
        else if (!IsLeftUnresolved(run, i))
            run.entries[i].SetValue(search.GetOffset(k));
        ++k;
    }
    if (run.firstFailure)
        return Failure(*run.firstFailure);
    return {};
}

// A checking run: what each PATTERN entry's search found, and which entries repeat an
// earlier entry's name, in entry order.
void ReportFindings(CSearchRun& run, const CStreamPatternSearch& search,
                    const std::vector<int>& owners) {
    size_t k = 0;
    for (int i = 0; i < static_cast<int>(run.entries.size()); ++i) {
        const CValueEntry& entry = run.entries[i];
        const bool searched = k < owners.size() && owners[k] == i;
        CPatternFinding finding;
        finding.entry = i;
        if (const int first = run.names.Find(entry.GetName()); first != i) {
            finding.state = PatternState::Shadowed;
            finding.shadowedBy = first;
        } else if (entry.GetType() != EntryType::PATTERN) {
            continue;
        } else if (!searched) {
            finding.state = PatternState::Bad;
        } else if (search.IsFound(k)) {
            finding.state = PatternState::Found;
            finding.offset = search.GetOffset(k);
            if (search.GetMatchCount(k) > 1)
                finding.next = search.GetOffset(k, 1);
        }
        if (searched)
            ++k;
        run.findings->push_back(std::move(finding));
    }
}

} // namespace

CPhaseResult FindPatterns(CSearchRun& run) {
    // Texts are compiled in entry order up to the first bad one: what follows it is
    // never searched, and the first failure in entry order is the one reported. A run
    // that keeps going compiles and searches every text that is not bad.
    const int count = static_cast<int>(run.entries.size());
    std::vector<CPattern> patterns;
    std::vector<int> owners;
    std::vector<int> bad;
    for (int i = 0; i < count; ++i) {
        const CValueEntry& entry = run.entries[i];
        if (entry.GetType() != EntryType::PATTERN)
            continue;
        CResult<CPattern, CPatternFailure> pattern = CompilePattern(entry.GetText());
        if (!pattern) {
            bad.push_back(i);
            if (!run.keepGoing)
                break;
            continue;
        }
        patterns.push_back(std::move(*pattern));
        owners.push_back(i);
    }

    // The digest does not depend on the entries: when it will be wanted and the target
    // is large, a second thread reads and digests it while the patterns are searched.
    // Both read the target by offset, so neither waits for the other; what the one
    // reads first, the other finds in the system's cache.
    const CTargetReader& target = run.target;
    std::string digestText;
    std::exception_ptr digestFailure;
    std::jthread digest;
    if (!run.md5 && target.Size() >= DIGEST_THREAD_MIN &&
        (run.digestWanted || TemplateWantsDigest(run.format))) {
        try {
            digest = std::jthread([&target, &digestText, &digestFailure] {
                try {
                    digestText = DigestTarget(target);
                } catch (...) {
                    digestFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the output formatting digests the target itself.
        }
    }

    CStreamPatternSearch::Options options;
    // Else the second core is taken: the digest, the longer of the two, keeps it.
    options.parallel = !digest.joinable();
    if (digest.joinable())
        options.readAhead = CStreamPatternSearch::ReadAhead::Never;
    CStreamPatternSearch search(
        target.Size(),
        [&target](uint64_t offset, unsigned char* buffer, size_t size) {
            target.Read(offset, buffer, size);
        },
        options);
    for (size_t k = 0; k < patterns.size(); ++k) {
        const CValueEntry& entry = run.entries[owners[k]];
        // A checking run asks for the match after the first too: it makes a value doubtful.
        search.Add(patterns[k], entry.GetStart(), entry.IsForward(), run.findings ? 2 : 1);
    }
    search.Run();
    if (digest.joinable()) {
        digest.join();
        if (digestFailure)
            std::rethrow_exception(digestFailure);
        run.md5.emplace(std::move(digestText));
    }

    if (run.findings)
        ReportFindings(run, search, owners);
    if (run.keepGoing)
        return KeepFoundPatterns(run, search, owners, bad);
    for (size_t k = 0; k < patterns.size(); ++k) {
        CValueEntry& entry = run.entries[owners[k]];
        if (!search.IsFound(k))
            return SearchFailure(SearchError::PatternNotFound, entry.GetName());
        entry.SetValue(search.GetOffset(k));
    }
    if (!bad.empty())
        return SearchFailure(SearchError::BadPattern, run.entries[bad.front()].GetName());
    return {};
}
