#include "signature/MatchNarrowing.h"

#include "scan/Pattern.h"

uint64_t CMatchNarrowing::Narrow(const std::vector<unsigned char>& bytes,
                                 const std::vector<unsigned char>& mask, size_t length) {
    if (!m_file.index || !m_file.index->IsBuilt())
        return UNKNOWN;
    const unsigned char* data = m_file.data;
    if (!m_started) {
        // The rarest pair of fixed bytes gives the fewest places to start from.
        size_t best = length;
        uint64_t bestCount = UINT64_MAX;
        for (size_t k = 0; k + 1 < length; ++k) {
            if (!mask[k] || !mask[k + 1])
                continue;
            const uint64_t count = m_file.index->Positions(bytes[k], bytes[k + 1]).size();
            if (count < bestCount) {
                best = k;
                bestCount = count;
            }
        }
        if (best == length)
            return UNKNOWN;
        m_started = true;
        for (uint32_t q : m_file.index->Positions(bytes[best], bytes[best + 1])) {
            if (q >= best)
                m_candidates.push_back(q - best);
        }
        m_checked = 0;
    }
    if (length > m_checked) {
        size_t kept = 0;
        for (uint64_t p : m_candidates) {
            if (p + length > m_file.size)
                continue;
            bool match = true;
            for (size_t k = m_checked; k < length && match; ++k)
                match = !mask[k] || data[p + k] == bytes[k];
            if (match)
                m_candidates[kept++] = p;
        }
        m_candidates.resize(kept);
        m_checked = length;
    }
    return m_candidates.size();
}

bool IsUniqueAt(const CSignatureFile& file, const CPattern& pattern, uint64_t offset) {
    const uint64_t n = pattern.Length();
    if (n == 0 || n > file.size || offset > file.size - n)
        return false;
    uint64_t first = 0;
    if (!FindPattern(file.data, file.size, pattern, 0, true, first) || first != offset)
        return false;
    if (offset == file.size - n)
        return true; // no later place for the pattern to fit
    uint64_t second = 0;
    return !FindPattern(file.data, file.size, pattern, offset + 1, true, second);
}
