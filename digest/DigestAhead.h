#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <string>

// The MD5 digest of an image, taken on a second thread while the caller goes on with
// other work. Nothing is thrown: when no thread can be had, there is simply no digest.
class CDigestAhead {
public:
    // Starts only when wanted and the image is large enough to make it worth a thread.
    CDigestAhead(const unsigned char* image, uint64_t size, bool wanted);
    ~CDigestAhead(); // stops and waits
    CDigestAhead(const CDigestAhead&) = delete;
    CDigestAhead& operator=(const CDigestAhead&) = delete;

    bool IsRunning() const { return m_running; }
    // Waits for the digest; true with its 32 hexadecimal digits in text, false when
    // none was taken.
    bool Take(std::string& text);

    static constexpr uint64_t MIN_SIZE = 4u << 20;

private:
    static void* Work(void* self);
    void Stop();

    const unsigned char* m_image;
    uint64_t m_size;
    pthread_t m_thread{};
    bool m_running = false;
    std::atomic<bool> m_stop{false};
    bool m_done = false; // set by the thread when the digest is complete
    std::string m_text;
};
