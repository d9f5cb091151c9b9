// Pattern search: gives every PATTERN entry the offset at which its bytes occur.
#include "engine/ByteHistogram.h"
#include "engine/MultiPatternSearch.h"
#include "engine/Pattern.h"
#include "engine/PatternScanner.h"
#include "engine/SearchEngine.h"

#include <vector>

unsigned char HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned char>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned char>(c - 'A' + 10);
    return 0xFF;
}

bool CompilePattern(std::string_view text, CPattern& pattern) {
    pattern.bytes.clear();
    pattern.mask.clear();
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size())
            return false;
        char high = text[i], low = text[i + 1];
        i += 2;
        if (high == '?' && low == '?') {
            pattern.bytes.push_back(0);
            pattern.mask.push_back(0);
            continue;
        }
        unsigned char h = HexDigitValue(high), l = HexDigitValue(low);
        if (h == 0xFF || l == 0xFF)
            return false;
        pattern.bytes.push_back(static_cast<unsigned char>((h << 4) | l));
        pattern.mask.push_back(1);
    }
    return true;
}

bool FindPattern(const unsigned char* image, uint64_t size, const CPattern& pattern, uint64_t start,
                 bool forward, uint64_t& offset) {
    CByteHistogram histogram;
    histogram.Sample(image, size, false, CByteHistogram::SMALL_BUDGET);
    return CPatternScanner(pattern, histogram).Find(image, size, start, forward, offset);
}

namespace {

// Below this many patterns one scan each costs less than setting up the shared pass.
constexpr size_t MULTI_PATTERN_MIN = 8;

} // namespace

int CSearchEngine::FindPatterns() {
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

    std::vector<uint8_t> found(patterns.size(), 0);
    std::vector<uint64_t> offsets(patterns.size(), 0);
    CByteHistogram histogram;
    if (patterns.size() < MULTI_PATTERN_MIN) {
        histogram.Sample(m_image, m_imageSize, false);
        for (size_t k = 0; k < patterns.size(); ++k) {
            const CValueEntry& entry = m_entries[owners[k]];
            found[k] =
                CPatternScanner(patterns[k], histogram)
                    .Find(m_image, m_imageSize, entry.GetStart(), entry.IsForward(), offsets[k]);
            if (!found[k])
                break;
        }
    } else {
        histogram.Sample(m_image, m_imageSize, true);
        CMultiPatternSearch::Options options;
        options.parallel = !m_digestRunning; // else the second core is taken
        CMultiPatternSearch search(m_image, m_imageSize, histogram, options);
        for (size_t k = 0; k < patterns.size(); ++k) {
            const CValueEntry& entry = m_entries[owners[k]];
            search.Add(patterns[k], entry.GetStart(), entry.IsForward());
        }
        search.Run();
        for (size_t k = 0; k < patterns.size(); ++k) {
            found[k] = search.IsFound(k);
            offsets[k] = search.GetOffset(k);
        }
    }

    for (size_t k = 0; k < patterns.size(); ++k) {
        CValueEntry& entry = m_entries[owners[k]];
        if (!found[k]) {
            ReportError(SearchError::PatternNotFound, entry.GetName());
            return 0;
        }
        entry.SetValue(offsets[k]);
    }
    if (bad >= 0) {
        ReportError(SearchError::BadPattern, m_entries[bad].GetName());
        return 0;
    }
    return 1;
}
