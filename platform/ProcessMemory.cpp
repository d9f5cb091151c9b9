#include "platform/ProcessMemory.h"

uint64_t CountBytes(const std::vector<CByteRange>& ranges) {
    uint64_t count = 0;
    for (const CByteRange& range : ranges)
        count += range.size;
    return count;
}
