#pragma once

#include "scan/Pattern.h"
#include "signature/SignatureFile.h"

#include <cstdint>
#include <vector>

// The places a growing pattern may still match in a file. The set only shrinks as the
// pattern grows, so it is taken once from the index and then filtered in place.
class CMatchNarrowing {
public:
    explicit CMatchNarrowing(const CSignatureFile& file) : m_file(file) {}

    // Narrows to the places where the first length bytes of the pattern match and
    // returns how many remain. Without an index, or while the pattern has no two fixed
    // bytes side by side, nothing is known: returns UNKNOWN.
    uint64_t Narrow(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& mask,
                    size_t length);
    const std::vector<uint64_t>& Candidates() const { return m_candidates; }

    static constexpr uint64_t UNKNOWN = UINT64_MAX;

private:
    const CSignatureFile& m_file;
    bool m_started = false;
    size_t m_checked = 0; // pattern bytes every candidate has been compared on
    std::vector<uint64_t> m_candidates;
};

// Whether the pattern matches at offset and nowhere else in the file, by the scanner
// the search uses; the scan for a second match stops at the first one it meets.
bool IsUniqueAt(const CSignatureFile& file, const CPattern& pattern, uint64_t offset);
