#pragma once

#include <cstddef>

// A buffer of half a megabyte or more that a target is read into. Where the system has
// huge pages, it asks for them: every small page touched for the first time costs a
// fault, and a few hundred of them weigh on a run that reads its target in a tenth of
// a second. Raises std::bad_alloc when no memory is to be had, as new does.
class CLargeBuffer {
public:
    // Data() starts on a page boundary: the system copies into memory aligned to less
    // (16 bytes, say) at a third of the speed.
    static constexpr size_t ALIGNMENT = 4096;

    CLargeBuffer() = default;
    explicit CLargeBuffer(size_t size);
    ~CLargeBuffer();
    CLargeBuffer(CLargeBuffer&& other) noexcept;
    CLargeBuffer& operator=(CLargeBuffer&& other) noexcept;
    CLargeBuffer(const CLargeBuffer&) = delete;
    CLargeBuffer& operator=(const CLargeBuffer&) = delete;

    unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    // One implementation per system: the memory, and how many bytes were mapped for it
    // (0 when it comes from the heap).
    static unsigned char* Allocate(size_t size, size_t& mapped);
    static void Free(unsigned char* data, size_t mapped);
    void Release();

    unsigned char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_mapped = 0; // bytes mapped for it, or 0 when it comes from the heap
};
