#pragma once

// What background work posts to a fake view, from the work's threads: its progress,
// which may be held at its first report until the test releases it, and its end, which
// the test waits for as a view's event loop would.
#include <condition_variable>
#include <mutex>

class CPostedWork {
public:
    bool holdFirstProgress = false;

    // From the work's threads.
    void Progressed() {
        std::unique_lock lock(m_mutex);
        m_progressed = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !holdFirstProgress || m_released; });
    }
    void Ended() {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }

    // From the test.
    void WaitForProgress() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_progressed; });
    }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    void WaitForEnd() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ended; });
        m_ended = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_progressed = false, m_released = false, m_ended = false;
};
