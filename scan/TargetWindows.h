#pragma once

#include "platform/LargeBuffer.h"

#include <atomic>
#include <chrono>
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
// before it. Where the work is lighter than the copy, the window expected next is read
// beside the one loaded instead: two cores copy at once.
class CTargetWindows {
public:
    // Fills buffer with the count bytes from offset on; raises whatever the source
    // raises when it cannot. Called from two threads at once when reading ahead.
    using ReadFunction = std::function<void(uint64_t offset, unsigned char* buffer, size_t count)>;
    // Work on a window just read, on the thread that read it.
    using WindowWork = std::function<void(const unsigned char* window, uint64_t length)>;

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
    // The same, but when the window at base was not read ahead, the window at next (a
    // guess, as for ReadAhead) is read on the other thread while this one is read here,
    // for the Load after this one. Then prepare, if given, is called here first, once
    // the other thread is idle, and the work it gives runs on that window there once it
    // is read; what the work raises counts as a failure to read the window. The work is
    // over before the Load that takes its window returns.
    const unsigned char* LoadBeside(uint64_t base, uint64_t next,
                                    const std::function<WindowWork()>& prepare = nullptr);
    // Starts reading the window at base into the buffer that Load did not return last.
    // Only a guess: a window read ahead and never loaded is dropped, and a failure to
    // read it counts only when it is loaded.
    void ReadAhead(uint64_t base);

    // How long the last Load waited for the reading thread to finish: long where the
    // system gave that thread no processor.
    std::chrono::steady_clock::duration LastWait() const { return m_lastWait; }

    // Byte rates sampled from the first window loaded, taken when first asked for
    // (after a Load): the rates only steer a search's speed.
    const CByteHistogram* Histogram();

private:
    // Takes the window at base from the buffer read ahead, if it was; raises what reading
    // it raised.
    bool TakeReadAhead(uint64_t base);
    // Asks the reading thread for the window at base, in the buffer not loaded last.
    void Request(uint64_t base, bool beside, WindowWork work);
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
    std::chrono::steady_clock::duration m_lastWait{};
    std::unique_ptr<CByteHistogram> m_histogram;

    // The reading thread's request: asked runs ahead of answered while it reads. The
    // counts and the stop are changed under the mutex and may be read without it.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<uint64_t> m_asked{0};
    std::atomic<uint64_t> m_answered{0};
    // Whether the last window asked for is read beside one being read here: then each
    // thread expects the other within microseconds.
    std::atomic<bool> m_beside{false};
    uint64_t m_aheadBase = 0;
    unsigned char* m_aheadBuffer = nullptr;
    WindowWork m_aheadWork;
    std::exception_ptr m_aheadFailure;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
