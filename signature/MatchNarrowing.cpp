#include "signature/MatchNarrowing.h"

#include "platform/InputLimits.h"
#include "scan/Pattern.h"

namespace {

// Candidates compared between two looks at the budget.
constexpr size_t BUDGET_STRIDE = 4096;

// Adds each byte looked at to compared, wildcards included. The caller makes sure that at + to
// lies within the file.
bool MatchesFrom(const unsigned char* at, const std::vector<unsigned char>& bytes,
                 const std::vector<unsigned char>& mask, size_t from, size_t to,
                 uint64_t& compared) {
    for (size_t k = from; k < to; ++k) {
        ++compared;
        if (mask[k] && at[k] != bytes[k])
            return false;
    }
    return true;
}

} // namespace

bool CMatchNarrowing::RarestPair(const std::vector<unsigned char>& bytes,
                                 const std::vector<unsigned char>& mask, size_t length, size_t& at,
                                 std::span<const uint32_t>& positions) const {
    if (!m_file.index || !m_file.index->IsBuilt())
        return false;
    // The rarest by the index's measure; only its positions are taken.
    bool found = false;
    uint64_t fewest = 0;
    for (size_t k = 0; k + 1 < length; ++k) {
        if (!mask[k] || !mask[k + 1])
            continue;
        const uint64_t here = m_file.index->Commonness(bytes[k], bytes[k + 1]);
        if (!found || here < fewest) {
            at = k;
            fewest = here;
            found = true;
        }
    }
    if (found)
        positions = m_file.index->Positions(bytes[at], bytes[at + 1]);
    return found;
}

uint64_t CMatchNarrowing::Narrow(const std::vector<unsigned char>& bytes,
                                 const std::vector<unsigned char>& mask, size_t length) {
    if (m_budget && m_budget->IsSpent())
        return SPENT;
    const unsigned char* data = m_file.data;
    if (!m_started) {
        // The rarest pair of fixed bytes gives the fewest places to start from.
        size_t best = 0;
        std::span<const uint32_t> positions;
        // m_started stays false here, so a later call with a longer pattern can try again with a
        // rarer pair.
        if (!RarestPair(bytes, mask, length, best, positions) ||
            positions.size() > MAX_NARROWING_CANDIDATES)
            return UNKNOWN;
        if (!SpendWork(m_budget, positions.size()))
            return SPENT;
        m_started = true;
        for (uint32_t q : positions) {
            // Turns the pair's position into the pattern's start: with the pair at 3, position 100
            // gives 97, and position 2 would start before the file.
            if (q >= best)
                m_candidates.push_back(static_cast<uint32_t>(q - best));
        }
        m_checked = 0;
    }
    if (length > m_checked) {
        // Thins the list in place: kept never passes i, so no candidate is overwritten before it
        // is read.
        size_t kept = 0;
        uint64_t compared = 0;
        for (size_t i = 0; i < m_candidates.size(); ++i) {
            const uint64_t p = m_candidates[i];
            if (i % BUDGET_STRIDE == BUDGET_STRIDE - 1) {
                if (!SpendWork(m_budget, compared))
                    return SPENT;
                compared = 0;
            }
            if (p + length > m_file.size)
                continue;
            if (MatchesFrom(data + p, bytes, mask, m_checked, length, compared))
                m_candidates[kept++] = static_cast<uint32_t>(p);
        }
        if (!SpendWork(m_budget, compared))
            return SPENT;
        m_candidates.resize(kept);
        // The next call compares only the added bytes: after length 6, length 8 looks at bytes 6
        // and 7.
        m_checked = length;
    }
    return m_candidates.size();
}

// Returns 2 for two or more matches and also when the budget runs out, so a pattern is not taken
// for unique on an unfinished count.
unsigned CMatchNarrowing::CountToTwo(const std::vector<unsigned char>& bytes,
                                     const std::vector<unsigned char>& mask, size_t length,
                                     uint64_t& first) const {
    if (m_budget && m_budget->IsSpent())
        return 2;
    if (length == 0 || length > m_file.size)
        return 0;
    size_t best = 0;
    std::span<const uint32_t> positions;
    if (!RarestPair(bytes, mask, length, best, positions)) {
        // No index or no pair to start from: the scanner, up to the second match.
        CPattern pattern;
        pattern.bytes.assign(bytes.begin(), bytes.begin() + length);
        pattern.mask.assign(mask.begin(), mask.begin() + length);
        for (size_t k = 0; k < length; ++k) {
            if (!pattern.mask[k])
                pattern.bytes[k] = 0;
        }
        if (!FindPattern(m_file.data, m_file.size, pattern, 0, true, first))
            return 0;
        uint64_t second = 0;
        if (first + length >= m_file.size)
            return 1;
        // Searching from first + 1 also finds a match that overlaps the first.
        return FindPattern(m_file.data, m_file.size, pattern, first + 1, true, second) ? 2 : 1;
    }
    unsigned matches = 0;
    uint64_t compared = 0;
    for (size_t i = 0; i < positions.size() && matches < 2; ++i) {
        if (i % BUDGET_STRIDE == BUDGET_STRIDE - 1) {
            if (!SpendWork(m_budget, compared))
                return 2;
            compared = 0;
        }
        if (positions[i] < best)
            continue;
        const uint64_t p = positions[i] - best;
        if (p + length <= m_file.size &&
            MatchesFrom(m_file.data + p, bytes, mask, 0, length, compared)) {
            if (matches++ == 0)
                first = p;
        }
    }
    return SpendWork(m_budget, compared) ? matches : 2;
}

// The first match in the file must be offset itself, and none may follow. Comparing with size - n,
// after n is checked, avoids an overflow in offset + n.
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
