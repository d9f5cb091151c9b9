#include "platform/LargeBuffer.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace {

// The huge page size of x86-64 and of most 64-bit ARM systems.
constexpr size_t HUGE_PAGE = size_t{2} << 20;
// Below this, the heap serves: what it frees it keeps for the next target of a batch,
// where a huge page would be cleared anew for each.
constexpr size_t HUGE_PAGE_MIN = size_t{512} << 10;

} // namespace

unsigned char* CLargeBuffer::Allocate(size_t size, size_t& mapped) {
    mapped = 0;
    if (size >= HUGE_PAGE_MIN && size <= SIZE_MAX - 2 * HUGE_PAGE) {
        // Mapped with a huge page's room to spare, then cut to whole huge pages.
        const size_t length = (size + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
        void* map = mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map != MAP_FAILED) {
            const uintptr_t start = reinterpret_cast<uintptr_t>(map);
            const uintptr_t begin = (start + HUGE_PAGE - 1) & ~uintptr_t{HUGE_PAGE - 1};
            const uintptr_t end = begin + length;
            if (begin > start)
                munmap(map, begin - start);
            if (start + length + HUGE_PAGE > end)
                munmap(reinterpret_cast<void*>(end), start + length + HUGE_PAGE - end);
#ifdef MADV_HUGEPAGE
            madvise(reinterpret_cast<void*>(begin), length, MADV_HUGEPAGE);
#endif
            mapped = length;
            return reinterpret_cast<unsigned char*>(begin);
        }
    }
    return new (std::align_val_t{ALIGNMENT}) unsigned char[size ? size : 1];
}

void CLargeBuffer::Free(unsigned char* data, size_t mapped) {
    if (mapped != 0)
        munmap(data, mapped);
    else
        operator delete[](data, std::align_val_t{ALIGNMENT});
}
