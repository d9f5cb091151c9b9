#include "scan/TargetWindows.h"

#include "scan/internal/ByteHistogram.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

// How long a thread that expects another one soon polls before it sleeps: waking a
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
                               const ReadFunction& read, bool readAhead, unsigned readers)
    : m_size(size), m_chunk(chunk), m_overlap(overlap), m_read(read),
      m_bufferCount(readAhead ? 1 + std::max(readers, 1u) : 1) {
    for (size_t k = 1; k < m_bufferCount; ++k)
        m_readers.push_back(std::make_unique<CReader>());
}

CTargetWindows::~CTargetWindows() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    for (const auto& reader : m_readers) {
        if (reader->thread.joinable())
            reader->thread.join();
    }
}

uint64_t CTargetWindows::Length(uint64_t base) const {
    // base must not exceed m_size, or the subtraction wraps. With size 1000, chunk 256 and overlap
    // 15, base 768 gives min(271, 232) = 232.
    return std::min(m_chunk + m_overlap, m_size - base);
}

unsigned char* CTargetWindows::Buffer(size_t which) {
    if (m_buffers.empty()) {
        // A buffer for the window loaded, and one for each reading thread, each on a
        // page of its own: the system copies into an odd address at a third of the speed.
        const size_t align = CLargeBuffer::ALIGNMENT;
        // No window is longer than the target: a small target gets a small buffer.
        const uint64_t longest = std::max<uint64_t>(1, std::min(m_chunk + m_overlap, m_size));
        const size_t spacing = (static_cast<size_t>(longest) + align - 1) & ~(align - 1);
        m_memory = CLargeBuffer(m_bufferCount * spacing);
        for (size_t k = 0; k < m_bufferCount; ++k)
            m_buffers.push_back(m_memory.Data() + k * spacing);
    }
    return m_buffers[which];
}

void CTargetWindows::DropAll(std::unique_lock<std::mutex>& lock) {
    Await(lock, m_changed, m_beside, [this] {
        return std::all_of(m_readers.begin(), m_readers.end(),
                           [](const auto& reader) { return reader->Idle(); });
    });
    for (const auto& reader : m_readers) {
        reader->buffer = -1;
        reader->failure = nullptr;
    }
}

bool CTargetWindows::TakeReadAhead(uint64_t base) {
    m_lastWait = {};
    m_lastReader = -1;
    if (m_readers.empty() || !m_readers[0]->thread.joinable())
        return false;
    std::exception_ptr failure;
    int taken = -1;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (size_t k = 0; k < m_readers.size() && taken < 0; ++k) {
            if (m_readers[k]->buffer >= 0 && m_readers[k]->base == base)
                taken = static_cast<int>(k);
        }
        const auto started = std::chrono::steady_clock::now();
        if (taken < 0) {
            DropAll(lock);
        } else {
            CReader& reader = *m_readers[static_cast<size_t>(taken)];
            Await(lock, m_changed, m_beside, [&reader] { return reader.Idle(); });
            failure = reader.failure;
            m_front = static_cast<size_t>(reader.buffer);
            reader.buffer = -1;
            reader.failure = nullptr;
        }
        m_lastWait = std::chrono::steady_clock::now() - started;
    }
    if (failure)
        std::rethrow_exception(failure);
    m_lastReader = taken;
    return taken >= 0;
}

const unsigned char* CTargetWindows::Load(uint64_t base) {
    if (!TakeReadAhead(base))
        m_read(base, Buffer(m_front), static_cast<size_t>(Length(base)));
    m_frontLength = Length(base);
    m_loaded = true;
    return m_buffers[m_front];
}

const unsigned char* CTargetWindows::LoadBeside(uint64_t base, const std::vector<uint64_t>& nexts,
                                                const PrepareWork& prepare) {
    if (!TakeReadAhead(base)) {
        // The reading threads are idle and hold nothing (TakeReadAhead dropped it), and
        // the caller is done with the window loaded before: every buffer is free. Each
        // thread keeps to a buffer of its own, which stays in its core's cache.
        for (size_t k = 0; k < nexts.size() && k < m_readers.size(); ++k) {
            if (nexts[k] >= m_size)
                break;
            WindowWork work = prepare ? prepare(static_cast<unsigned>(k), nexts[k]) : nullptr;
            if (!Request(*m_readers[k], nexts[k], 1 + k, true, std::move(work))) {
                m_readers.resize(k); // no more threads to be had
                break;
            }
        }
        m_front = 0;
        m_read(base, Buffer(m_front), static_cast<size_t>(Length(base)));
    }
    m_frontLength = Length(base);
    m_loaded = true;
    return m_buffers[m_front];
}

const CByteHistogram* CTargetWindows::Histogram() {
    if (!m_histogram && m_loaded) {
        m_histogram = std::make_unique<CByteHistogram>();
        m_histogram->Sample(m_buffers[m_front], m_frontLength, true);
    }
    return m_histogram.get();
}

void CTargetWindows::ReadAhead(uint64_t base) {
    if (m_readers.empty() || base >= m_size)
        return;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (const auto& reader : m_readers) {
            if (reader->buffer >= 0 && reader->base == base)
                return; // read already, or being read
        }
        DropAll(lock);
    }
    if (!Request(*m_readers[0], base, m_front == 1 ? 0 : 1, false, nullptr))
        m_readers.clear(); // no thread to be had: every window is read when loaded
}

bool CTargetWindows::Request(CReader& reader, uint64_t base, size_t buffer, bool beside,
                             WindowWork work) {
    if (!reader.thread.joinable()) {
        try {
            reader.thread = std::thread([this, &reader] { ReadAheadLoop(reader); });
        } catch (const std::system_error&) {
            return false;
        }
    }
    Buffer(buffer);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        reader.base = base;
        reader.buffer = static_cast<int>(buffer);
        reader.failure = nullptr;
        reader.work = std::move(work);
        m_beside = beside;
        ++reader.asked;
    }
    m_changed.notify_all();
    return true;
}

void CTargetWindows::ReadAheadLoop(CReader& reader) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        Await(lock, m_changed, m_beside, [this, &reader] { return m_stop || !reader.Idle(); });
        if (m_stop)
            return; // nobody loads any more
        const uint64_t base = reader.base;
        unsigned char* buffer = m_buffers[static_cast<size_t>(reader.buffer)];
        const WindowWork work = std::move(reader.work);
        reader.work = nullptr;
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
        reader.failure = failure;
        reader.answered = reader.asked.load();
        m_changed.notify_all();
    }
}
