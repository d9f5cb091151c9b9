#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// Lets a front end follow a search run and stop it, with no toolkit in it. The run
// consults it at every read of the target: a cancelled run stops at its next read and
// fails with SearchError::Cancelled; progress is the furthest byte of the target read
// so far. One control serves one run at a time.
class CSearchControl {
public:
    // Called with the bytes read so far and the target's size each time the furthest
    // read moves on, from whichever thread of the run read it (the pattern search or
    // the digest): it must be safe to call from any thread and should return quickly.
    using ProgressFunction = std::function<void(uint64_t done, uint64_t total)>;

    CSearchControl() = default;
    explicit CSearchControl(ProgressFunction onProgress) : m_onProgress(std::move(onProgress)) {}
    CSearchControl(const CSearchControl&) = delete;
    CSearchControl& operator=(const CSearchControl&) = delete;

    // From any thread.
    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // The run's reads: the bytes up to end have been read of a target of total bytes.
    void Reached(uint64_t end, uint64_t total);

private:
    ProgressFunction m_onProgress;
    std::atomic<bool> m_cancelled{false};
    std::atomic<uint64_t> m_furthest{0};
};

// Raised by a read of the target once the run is cancelled; the engine turns it into
// SearchError::Cancelled before Run returns, so it never leaves the engine.
struct CSearchCancelled {};
