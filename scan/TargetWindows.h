#pragma once

#include "platform/LargeBuffer.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CByteHistogram;

// The windows of a target read piece by piece: each window is its chunk and the overlap
// after it. Two buffers take turns: while the caller works on the window it loaded (a
// search, a digest), the window it expects next is read on a thread of its own, so
// that copying the target out of the system's cache runs beside the work instead of
// before it.
class CTargetWindows {
public:
    // Fills buffer with the count bytes from offset on; raises whatever the source
    // raises when it cannot. Called from two threads at once when reading ahead.
    using ReadFunction = std::function<void(uint64_t offset, unsigned char* buffer, size_t count)>;

    CTargetWindows(uint64_t size, uint64_t chunk, uint64_t overlap, const ReadFunction& read,
                   bool readAhead);
    ~CTargetWindows();
    CTargetWindows(const CTargetWindows&) = delete;
    CTargetWindows& operator=(const CTargetWindows&) = delete;

    uint64_t Chunk() const { return m_chunk; }
    // Bytes of the window at base: its chunk and the overlap after it, as far as the
    // target goes.
    uint64_t Length(uint64_t base) const;

    // The window at base, valid until the next Load; raises what the read raised.
    const unsigned char* Load(uint64_t base);
    // Starts reading the window at base into the buffer that Load did not return last.
    // Only a guess: a window read ahead and never loaded is dropped, and a failure to
    // read it counts only when it is loaded.
    void ReadAhead(uint64_t base);

    // Byte rates sampled from the first window loaded, taken when first asked for
    // (after a Load): the rates only steer a search's speed.
    const CByteHistogram* Histogram();

private:
    unsigned char* Buffer(int which);
    void WaitForReadAhead(std::unique_lock<std::mutex>& lock);
    void ReadAheadLoop();

    uint64_t m_size;
    uint64_t m_chunk;
    uint64_t m_overlap;
    const ReadFunction& m_read;
    bool m_readAhead;
    CLargeBuffer m_memory; // both buffers, one after the other
    unsigned char* m_buffers[2] = {};
    int m_front = 0; // the buffer Load returned last
    uint64_t m_frontLength = 0;
    std::unique_ptr<CByteHistogram> m_histogram;

    // The reading thread's request: asked runs ahead of answered while it reads.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_asked = 0;
    uint64_t m_answered = 0;
    uint64_t m_aheadBase = 0;
    unsigned char* m_aheadBuffer = nullptr;
    std::exception_ptr m_aheadFailure;
    bool m_stop = false;
    std::thread m_thread;
};
