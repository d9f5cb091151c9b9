// Pattern search: gives every PATTERN entry the offset at which its bytes occur.
#include "digest/MD5.h"
#include "engine/SearchEngine.h"
#include "scan/Pattern.h"
#include "scan/StreamPatternSearch.h"

#include <vector>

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

    CStreamPatternSearch search(m_imageSize,
                                [this](uint64_t offset, unsigned char* buffer, size_t count) {
                                    ReadTarget(offset, buffer, count);
                                });
    for (size_t k = 0; k < patterns.size(); ++k) {
        const CValueEntry& entry = m_entries[owners[k]];
        search.Add(patterns[k], entry.GetStart(), entry.IsForward());
    }
    // The digest does not depend on the entries: when it will be wanted, it is taken
    // from the same read of the target, on a second thread.
    MD5 digest;
    const bool digesting = !m_md5 && (m_digestWanted || TemplateWantsDigest(m_format));
    if (digesting)
        search.SetObserver(
            [&digest](const unsigned char* bytes, size_t count) { digest.update(bytes, count); });
    search.Run();
    if (digesting) {
        digest.finalize();
        m_md5.emplace(digest.hex_digest().get());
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
