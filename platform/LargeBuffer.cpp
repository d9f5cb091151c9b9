/*
 * Owns one block of memory and passes it on by move. The mapped length travels with the pointer,
 * since Free is given both to release the block.
 */
#include "platform/LargeBuffer.h"

#include <utility>

CLargeBuffer::CLargeBuffer(size_t size) : m_size(size) {
    m_data = Allocate(size, m_mapped);
}

CLargeBuffer::~CLargeBuffer() {
    Release();
}

CLargeBuffer::CLargeBuffer(CLargeBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, 0)) {}

CLargeBuffer& CLargeBuffer::operator=(CLargeBuffer&& other) noexcept {
    if (this != &other) {
        // The block held so far must go before m_data is overwritten, or it would leak.
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

void CLargeBuffer::Release() {
    if (m_data != nullptr)
        Free(m_data, m_mapped);
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
}
