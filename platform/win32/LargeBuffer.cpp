#include "platform/LargeBuffer.h"

// Large pages on Windows need a privilege that users seldom hold: the heap serves.
unsigned char* CLargeBuffer::Allocate(size_t size, size_t& mapped) {
    mapped = 0;
    return new unsigned char[size ? size : 1];
}

void CLargeBuffer::Free(unsigned char* data, size_t) {
    delete[] data;
}
