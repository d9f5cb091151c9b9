// A failure on the second thread of the multi-pattern search reaches the caller as an
// exception on the caller's thread, instead of ending the program. Allocations fail on
// every thread but the test's own while armed, so the failure happens where a real
// shortage of memory would strike the sweeps of own scans.
#include "scan/MultiPatternSearch.h"
#include "scan/Pattern.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> g_armed{false};
std::thread::id g_testThread;

} // namespace

void* operator new(std::size_t size) {
    if (g_armed.load() && std::this_thread::get_id() != g_testThread)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The forms that must not throw (std::get_temporary_buffer uses them) take the same
// memory, so that every delete below matches its new.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_armed.load() && std::this_thread::get_id() != g_testThread)
        return nullptr;
    return std::malloc(size ? size : 1);
}

// The replacement new above takes its memory from malloc: free is the match. Some
// builds of GCC see only the names and warn.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

TEST(SweepThreadFailureTest, FailureOfTheSecondThreadIsThrownToTheCaller) {
    // Patterns of common bytes have no rare keys: they scan on their own, on the
    // second thread.
    std::mt19937 random(7);
    std::vector<unsigned char> image(1 << 20);
    for (unsigned char& b : image)
        b = static_cast<unsigned char>(0x41 + random() % 3);
    CMultiPatternSearch::Options options;
    options.parallel = true;
    CMultiPatternSearch search(image.data(), image.size(), options);
    for (int q = 0; q < 16; ++q) {
        const CPattern pattern = CompilePattern(q % 2 ? "41 42 43 44" : "43 ?? 42 45").Value();
        search.Add(pattern, static_cast<uint64_t>(q) * 1000, q % 2 == 0);
    }
    g_testThread = std::this_thread::get_id();
    g_armed = true;
    EXPECT_THROW(search.Run(), std::bad_alloc);
    g_armed = false;

    // Nothing is left broken: the same search runs again.
    search.Run();
    EXPECT_GT(search.GetStats().scanned, 0u);
}

} // namespace
