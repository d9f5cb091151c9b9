/*
 * Loads windows into one half of a single allocation while a worker thread may fill the other.
 * ReadAhead posts one request under m_mutex, ReadAheadLoop serves it, and Load collects it,
 * flipping m_front on a hit and reading directly otherwise. The counters m_asked and m_answered
 * differ only while a request is outstanding.
 */
#include "scan/TargetWindows.h"

#include "scan/internal/ByteHistogram.h"

#include <algorithm>
#include <system_error>

CTargetWindows::CTargetWindows(uint64_t size, uint64_t chunk, uint64_t overlap,
                               const ReadFunction& read, bool readAhead)
    : m_size(size), m_chunk(chunk), m_overlap(overlap), m_read(read), m_readAhead(readAhead) {}

CTargetWindows::~CTargetWindows() {
    if (!m_thread.joinable())
        return;
    {
        // The loop checks m_stop only between reads, so a read in progress finishes before the
        // join returns.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

uint64_t CTargetWindows::Length(uint64_t base) const {
    // base must not exceed m_size, or the subtraction wraps. With size 1000, chunk 256 and overlap
    // 15, base 768 gives min(271, 232) = 232.
    return std::min(m_chunk + m_overlap, m_size - base);
}

unsigned char* CTargetWindows::Buffer(int which) {
    if (!m_buffers[0]) {
        // The second buffer only where a window may be read ahead into it.
        const size_t length = static_cast<size_t>(m_chunk + m_overlap);
        m_memory = CLargeBuffer(m_readAhead ? 2 * length : length);
        m_buffers[0] = m_memory.Data();
        m_buffers[1] = m_readAhead ? m_memory.Data() + length : nullptr;
    }
    return m_buffers[which];
}

void CTargetWindows::WaitForReadAhead(std::unique_lock<std::mutex>& lock) {
    m_changed.wait(lock, [this] { return m_answered == m_asked; });
}

const unsigned char* CTargetWindows::Load(uint64_t base) {
    bool readAhead = false;
    std::exception_ptr failure;
    if (m_thread.joinable()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        WaitForReadAhead(lock);
        readAhead = m_aheadBuffer && m_aheadBase == base;
        failure = readAhead ? m_aheadFailure : nullptr;
        // A request serves one Load: if it stayed after the flip, the same base would match again
        // and flip back to the older window.
        m_aheadBuffer = nullptr;
        m_aheadFailure = nullptr;
    }
    if (failure)
        std::rethrow_exception(failure);
    if (readAhead)
        m_front ^= 1;
    else
        m_read(base, Buffer(m_front), static_cast<size_t>(Length(base)));
    m_frontLength = Length(base);
    return m_buffers[m_front];
}

const CByteHistogram* CTargetWindows::Histogram() {
    if (!m_histogram && m_buffers[m_front]) {
        m_histogram = std::make_unique<CByteHistogram>();
        m_histogram->Sample(m_buffers[m_front], m_frontLength, true);
    }
    return m_histogram.get();
}

void CTargetWindows::ReadAhead(uint64_t base) {
    if (!m_readAhead || base >= m_size)
        return;
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { ReadAheadLoop(); });
        } catch (const std::system_error&) {
            m_readAhead = false; // no thread to be had: every window is read when loaded
            return;
        }
    }
    unsigned char* buffer = Buffer(m_front ^ 1);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // There is one request slot, so an earlier read must end before its base and buffer are
        // overwritten.
        WaitForReadAhead(lock);
        m_aheadBase = base;
        m_aheadBuffer = buffer;
        m_aheadFailure = nullptr;
        ++m_asked;
    }
    m_changed.notify_all();
}

void CTargetWindows::ReadAheadLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_asked != m_answered; });
        if (m_stop)
            return; // nobody loads any more
        const uint64_t base = m_aheadBase;
        unsigned char* buffer = m_aheadBuffer;
        lock.unlock();
        std::exception_ptr failure;
        // An exception leaving the thread function would end the process, so it is kept for Load
        // to rethrow.
        try {
            m_read(base, buffer, static_cast<size_t>(Length(base)));
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_aheadFailure = failure;
        // ReadAhead waits for equal counters, so no request can arrive during the unlocked read
        // and this answers exactly one.
        m_answered = m_asked;
        m_changed.notify_all();
    }
}
