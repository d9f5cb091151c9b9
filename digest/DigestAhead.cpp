/*
 * Digests an image in chunks on a worker thread, checking between chunks whether to give up. The
 * owner either waits for the result or stops the worker, and both ways join it, so the image must
 * stay readable until then.
 */
#include "digest/DigestAhead.h"

#include "digest/MD5.h"

namespace {

// Small enough to stop soon when asked, large enough to cost nothing extra.
constexpr uint64_t CHUNK = 4u << 20;

} // namespace

CDigestAhead::CDigestAhead(const unsigned char* image, uint64_t size, bool wanted)
    : m_image(image), m_size(size) {
    if (wanted && size >= MIN_SIZE)
        m_running = pthread_create(&m_thread, nullptr, Work, this) == 0;
}

CDigestAhead::~CDigestAhead() {
    Stop();
}

void* CDigestAhead::Work(void* self) {
    CDigestAhead& ahead = *static_cast<CDigestAhead*>(self);
    MD5 digest;
    for (uint64_t at = 0; at < ahead.m_size; at += CHUNK) {
        if (ahead.m_stop.load(std::memory_order_relaxed))
            return nullptr;
        const uint64_t length = ahead.m_size - at < CHUNK ? ahead.m_size - at : CHUNK;
        digest.update(ahead.m_image + at, static_cast<size_t>(length));
    }
    digest.finalize();
    ahead.m_text = digest.hex_digest().get();
    // A plain bool is enough: Take reads it and m_text only after the join, which orders the
    // memory.
    ahead.m_done = true;
    return nullptr;
}

void CDigestAhead::Stop() {
    if (!m_running)
        return;
    // Relaxed suffices, as the flag carries no other data.
    m_stop.store(true, std::memory_order_relaxed);
    pthread_join(m_thread, nullptr);
    m_running = false;
}

bool CDigestAhead::Take(std::string& text) {
    if (m_running) {
        pthread_join(m_thread, nullptr);
        m_running = false;
    }
    if (!m_done)
        return false;
    text = m_text;
    return true;
}
