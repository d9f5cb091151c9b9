// Pattern search: gives every PATTERN entry the offset at which its bytes occur.
#include "engine/Pattern.h"
#include "engine/SearchEngine.h"

#include <cstring>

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

namespace {

bool MatchesAt(const unsigned char* at, const CPattern& pattern) {
    const size_t n = pattern.Length();
    for (size_t k = 0; k < n; ++k) {
        if (pattern.mask[k] && at[k] != pattern.bytes[k])
            return false;
    }
    return true;
}

} // namespace

bool FindPattern(const unsigned char* image, uint64_t size, const CPattern& pattern, uint64_t start,
                 bool forward, uint64_t& offset) {
    const uint64_t n = pattern.Length();
    if (n > size)
        return false;
    const uint64_t last = size - n;
    const uint64_t first = start < last ? start : last;

    // Candidates are the places of one fixed byte; wildcard-only patterns match at once.
    size_t anchor = 0;
    while (anchor < n && !pattern.mask[anchor])
        ++anchor;
    if (anchor == n) {
        offset = first;
        return true;
    }
    const unsigned char key = pattern.bytes[anchor];

    if (forward) {
        uint64_t q = first;
        while (q <= last) {
            const void* hit = std::memchr(image + q + anchor, key, last - q + 1);
            if (hit == nullptr)
                return false;
            q = static_cast<uint64_t>(static_cast<const unsigned char*>(hit) - image) - anchor;
            if (MatchesAt(image + q, pattern)) {
                offset = q;
                return true;
            }
            ++q;
        }
        return false;
    }
    for (uint64_t q = first + 1; q-- > 0;) {
        const void* hit = memrchr(image + anchor, key, q + 1);
        if (hit == nullptr)
            return false;
        q = static_cast<uint64_t>(static_cast<const unsigned char*>(hit) - image) - anchor;
        if (MatchesAt(image + q, pattern)) {
            offset = q;
            return true;
        }
    }
    return false;
}

int CSearchEngine::FindPatterns() {
    CPattern pattern;
    for (int i = 0; i < m_entryCount; ++i) {
        CValueEntry& entry = m_entries[i];
        if (entry.GetType() != EntryType::PATTERN)
            continue;
        if (!CompilePattern(entry.GetText(), pattern)) {
            ReportError(SearchError::BadPattern, entry.GetName());
            return 0;
        }
        uint64_t offset = 0;
        if (!FindPattern(m_image, m_imageSize, pattern, entry.GetStart(), entry.IsForward(),
                         offset)) {
            ReportError(SearchError::PatternNotFound, entry.GetName());
            return 0;
        }
        entry.SetValue(offset);
    }
    return 1;
}
