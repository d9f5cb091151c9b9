#include "scan/TargetWindows.h"

#include "scan/internal/ByteHistogram.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

// How long a thread that expects the other one soon polls before it sleeps: waking a
// sleeping thread takes about as long as copying a small window.
constexpr std::chrono::microseconds SPIN_TIME{50};

// Waits under lock until ready() holds, polling a while first when told to spin.
template <class Ready>
void Await(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, bool spin,
           Ready ready) {
    if (spin && !ready()) {
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + SPIN_TIME;
        // Yielding, not pausing: where the other thread waits for this core, it runs.
        while (!ready() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        lock.lock();
    }
    changed.wait(lock, ready);
}

} // namespace

CTargetWindows::CTargetWindows(uint64_t size, uint64_t chunk, uint64_t overlap,
                               const ReadFunction& read, bool readAhead)
    : m_size(size), m_chunk(chunk), m_overlap(overlap), m_read(read), m_readAhead(readAhead) {}

CTargetWindows::~CTargetWindows() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

uint64_t CTargetWindows::Length(uint64_t base) const {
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
    Await(lock, m_changed, m_beside, [this] { return m_answered == m_asked; });
}

bool CTargetWindows::TakeReadAhead(uint64_t base) {
    bool readAhead = false;
    std::exception_ptr failure;
    m_lastWait = {};
    if (m_thread.joinable()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_answered != m_asked) {
            const auto started = std::chrono::steady_clock::now();
            WaitForReadAhead(lock);
            m_lastWait = std::chrono::steady_clock::now() - started;
        }
        readAhead = m_aheadBuffer && m_aheadBase == base;
        failure = readAhead ? m_aheadFailure : nullptr;
        m_aheadBuffer = nullptr;
        m_aheadFailure = nullptr;
    }
    if (failure)
        std::rethrow_exception(failure);
    if (readAhead)
        m_front ^= 1;
    return readAhead;
}

const unsigned char* CTargetWindows::Load(uint64_t base) {
    if (!TakeReadAhead(base))
        m_read(base, Buffer(m_front), static_cast<size_t>(Length(base)));
    m_frontLength = Length(base);
    return m_buffers[m_front];
}

const unsigned char* CTargetWindows::LoadBeside(uint64_t base, uint64_t next,
                                                const std::function<WindowWork()>& prepare) {
    if (!TakeReadAhead(base)) {
        // The other buffer is free: the caller is done with the window loaded before.
        // And the reading thread is idle: TakeReadAhead waited for it.
        Request(next, true, prepare && next < m_size ? prepare() : nullptr);
        m_read(base, Buffer(m_front), static_cast<size_t>(Length(base)));
    }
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
    Request(base, false, nullptr);
}

void CTargetWindows::Request(uint64_t base, bool beside, WindowWork work) {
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
        WaitForReadAhead(lock);
        m_aheadBase = base;
        m_aheadBuffer = buffer;
        m_aheadFailure = nullptr;
        m_aheadWork = std::move(work);
        m_beside = beside;
        ++m_asked;
    }
    m_changed.notify_all();
}

void CTargetWindows::ReadAheadLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        Await(lock, m_changed, m_beside, [this] { return m_stop || m_asked != m_answered; });
        if (m_stop)
            return; // nobody loads any more
        const uint64_t base = m_aheadBase;
        unsigned char* buffer = m_aheadBuffer;
        const WindowWork work = std::move(m_aheadWork);
        m_aheadWork = nullptr;
        lock.unlock();
        std::exception_ptr failure;
        try {
            m_read(base, buffer, static_cast<size_t>(Length(base)));
            if (work)
                work(buffer, Length(base));
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_aheadFailure = failure;
        m_answered = m_asked.load();
        m_changed.notify_all();
    }
}
