#pragma once

#include "scan/Pattern.h"
#include "signature/SignatureFile.h"
#include "signature/WorkBudget.h"

#include <cstdint>
#include <vector>

// The places a growing pattern may still match in a file. The set only shrinks as the
// pattern grows, so it is taken once from the index and then filtered in place. Every
// byte compared is spent from the budget, when one is given.
class CMatchNarrowing {
public:
    explicit CMatchNarrowing(const CSignatureFile& file, CWorkBudget* budget = nullptr)
        : m_file(file), m_budget(budget) {}

    // Narrows to the places where the first length bytes of the pattern match and
    // returns how many remain. Without an index, while the pattern has no two fixed
    // bytes side by side, or while its rarest pair of them is too common to copy out,
    // nothing is known: returns UNKNOWN. Once the budget is spent, returns SPENT (which,
    // being larger than one, reads as "more than once").
    uint64_t Narrow(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& mask,
                    size_t length);
    const std::vector<uint32_t>& Candidates() const { return m_candidates; }

    // How often the first length bytes of the pattern match: 0, 1 or 2 for two or
    // more (the count stops there; also 2 once the budget is spent), and the first
    // match. Does not change the narrowing's set, and copies no places out.
    unsigned CountToTwo(const std::vector<unsigned char>& bytes,
                        const std::vector<unsigned char>& mask, size_t length,
                        uint64_t& first) const;
    bool MoreThanOnce(const std::vector<unsigned char>& bytes,
                      const std::vector<unsigned char>& mask, size_t length) const {
        uint64_t first = 0;
        return CountToTwo(bytes, mask, length, first) > 1;
    }

    static constexpr uint64_t UNKNOWN = UINT64_MAX;
    static constexpr uint64_t SPENT = UINT64_MAX - 1;

private:
    // The rarest pair of fixed bytes side by side in the first length bytes: its place
    // in the pattern and its positions; false when there is none.
    bool RarestPair(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& mask,
                    size_t length, size_t& at, std::span<const uint32_t>& positions) const;

    const CSignatureFile& m_file;
    CWorkBudget* m_budget;
    bool m_started = false;
    size_t m_checked = 0; // pattern bytes every candidate has been compared on
    std::vector<uint32_t> m_candidates;
};

// Whether the pattern matches at offset and nowhere else in the file, by the scanner
// the search uses; the scan for a second match stops at the first one it meets.
bool IsUniqueAt(const CSignatureFile& file, const CPattern& pattern, uint64_t offset);
