/*
 * Copies ranges out of memory, comparing by subtraction so that offset plus length cannot wrap.
 */
#include "image/ByteSource.h"

#include <cstring>

bool CMemoryByteSource::Read(uint64_t offset, void* out, size_t length) const {
    if (offset > m_size || length > m_size - offset)
        return false;
    if (length > 0)
        std::memcpy(out, m_data + offset, length);
    return true;
}
