#pragma once

#include "image/ByteSource.h"

#include <cstdint>
#include <optional>

// Reads the integer fields of a header, of either byte order, always within the source.
class CHeaderReader {
public:
    CHeaderReader(const CByteSource& source, bool bigEndian = false)
        : m_source(source), m_bigEndian(bigEndian) {}

    std::optional<uint64_t> Unsigned(uint64_t offset, unsigned size) const {
        unsigned char bytes[8];
        if (size > 8 || !m_source.Read(offset, bytes, size))
            return std::nullopt;
        uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i) {
            const unsigned k = m_bigEndian ? i : size - 1 - i;
            value = value << 8 | bytes[k];
        }
        return value;
    }
    std::optional<uint64_t> U8(uint64_t offset) const { return Unsigned(offset, 1); }
    std::optional<uint64_t> U16(uint64_t offset) const { return Unsigned(offset, 2); }
    std::optional<uint64_t> U32(uint64_t offset) const { return Unsigned(offset, 4); }
    std::optional<uint64_t> U64(uint64_t offset) const { return Unsigned(offset, 8); }

    const CByteSource& Source() const { return m_source; }

private:
    const CByteSource& m_source;
    bool m_bigEndian;
};
