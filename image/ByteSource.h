#pragma once

#include <cstddef>
#include <cstdint>

// Where header parsing reads its bytes from: any bounded range of a file, so a caller
// need not hold the whole file in memory.
class CByteSource {
public:
    virtual ~CByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies length bytes from offset into out. False, with nothing read, when they do
    // not all lie inside the source.
    virtual bool Read(uint64_t offset, void* out, size_t length) const = 0;
};

// A source over bytes already in memory; borrows them.
class CMemoryByteSource : public CByteSource {
public:
    CMemoryByteSource(const unsigned char* data, uint64_t size) : m_data(data), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool Read(uint64_t offset, void* out, size_t length) const override;

private:
    const unsigned char* m_data;
    uint64_t m_size;
};
