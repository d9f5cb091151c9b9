// Pattern search: gives every PATTERN entry the offset at which its bytes occur.
#include "engine/SearchEngine.h"
#include "scan/Pattern.h"
#include "scan/StreamPatternSearch.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this size the digest is not worth a thread of its own.
constexpr uint64_t DIGEST_THREAD_MIN = 4u << 20;

} // namespace

bool CSearchEngine::FindPatterns() {
    // Texts are compiled in entry order up to the first bad one: what follows it is
    // never searched, and the first failure in entry order is the one reported.
    std::vector<CPattern> patterns;
    std::vector<int> owners;
    int bad = -1;
    for (int i = 0; i < m_entryCount; ++i) {
        const CValueEntry& entry = m_entries[i];
        if (entry.GetType() != EntryType::PATTERN)
            continue;
        CPattern pattern;
        if (!CompilePattern(entry.GetText(), pattern)) {
            bad = i;
            break;
        }
        patterns.push_back(std::move(pattern));
        owners.push_back(i);
    }

    // The digest does not depend on the entries: when it will be wanted and the target
    // is large, a second thread reads and digests it while the patterns are searched.
    // Both read the target by offset, so neither waits for the other; what the one
    // reads first, the other finds in the system's cache.
    std::string digestText;
    std::exception_ptr digestFailure;
    std::jthread digest;
    if (!m_md5 && m_imageSize >= DIGEST_THREAD_MIN &&
        (m_digestWanted || TemplateWantsDigest(m_format))) {
        try {
            digest = std::jthread([this, &digestText, &digestFailure] {
                try {
                    digestText = DigestTarget();
                } catch (...) {
                    digestFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the output formatting digests the target itself.
        }
    }

    CStreamPatternSearch::Options options;
    options.parallel = !digest.joinable(); // else the second core is taken
    CStreamPatternSearch search(
        m_imageSize,
        [this](uint64_t offset, unsigned char* buffer, size_t count) {
            ReadTarget(offset, buffer, count);
        },
        options);
    for (size_t k = 0; k < patterns.size(); ++k) {
        const CValueEntry& entry = m_entries[owners[k]];
        search.Add(patterns[k], entry.GetStart(), entry.IsForward());
    }
    search.Run();
    if (digest.joinable()) {
        digest.join();
        if (digestFailure)
            std::rethrow_exception(digestFailure);
        m_md5.emplace(std::move(digestText));
    }

    for (size_t k = 0; k < patterns.size(); ++k) {
        CValueEntry& entry = m_entries[owners[k]];
        if (!search.IsFound(k)) {
            ReportError(SearchError::PatternNotFound, entry.GetName());
            return false;
        }
        entry.SetValue(search.GetOffset(k));
    }
    if (bad >= 0) {
        ReportError(SearchError::BadPattern, m_entries[bad].GetName());
        return false;
    }
    return true;
}
