#include "platform/LargeBuffer.h"

#include <new>

// Large pages on Windows need a privilege that users seldom hold: the heap serves.
unsigned char* CLargeBuffer::Allocate(size_t size, size_t& mapped) {
    mapped = 0;
    return new (std::align_val_t{ALIGNMENT}) unsigned char[size ? size : 1];
}

void CLargeBuffer::Free(unsigned char* data, size_t) {
    operator delete[](data, std::align_val_t{ALIGNMENT});
}
