// Pattern search: gives every PATTERN entry the offset at which its bytes occur.
#include "engine/SearchEngine.h"
#include "scan/MultiPatternSearch.h"
#include "scan/Pattern.h"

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

    CMultiPatternSearch::Options options;
    options.parallel = !m_digestRunning; // else the second core is taken
    CMultiPatternSearch search(m_image, m_imageSize, options);
    for (size_t k = 0; k < patterns.size(); ++k) {
        const CValueEntry& entry = m_entries[owners[k]];
        search.Add(patterns[k], entry.GetStart(), entry.IsForward());
    }
    search.Run();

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
