#pragma once

#include "engine/SearchControl.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

// One piece of long work at a time on a thread of its own, for a dialog that keeps its
// user-interface thread free: a search, a check, a repair or a make. The work follows
// and stops through the CSearchControl it is given. The callbacks come on the work's
// threads; the view passes them on to its own thread and joins there.
class CBackgroundTask {
public:
    static constexpr int PROGRESS_RANGE = 1000;
    // The share done, 0 to PROGRESS_RANGE; called only when it changes.
    using ProgressFunction = std::function<void(int done)>;
    using EndedFunction = std::function<void()>;
    using Work = std::function<void(CSearchControl& control)>;

    CBackgroundTask() = default;
    CBackgroundTask(const CBackgroundTask&) = delete;
    CBackgroundTask& operator=(const CBackgroundTask&) = delete;
    ~CBackgroundTask() { Abandon(); }

    // From Start until Join or Abandon.
    bool IsRunning() const { return m_worker.joinable(); }
    // Does nothing while work runs. onEnded is called last, from the work's thread.
    void Start(Work work, ProgressFunction onProgress, EndedFunction onEnded);
    void Cancel();
    bool IsCancelled() const { return m_control && m_control->IsCancelled(); }
    // Waits for the ended work: what escaped it, or nothing.
    std::exception_ptr Join();
    // Cancels running work and waits for it, dropping what it did: the view is going.
    void Abandon();

private:
    std::unique_ptr<CSearchControl> m_control;
    std::atomic<int> m_shownProgress{-1};
    // Written by the work's thread before it says it ended, read after the join.
    std::exception_ptr m_failure;
    std::thread m_worker;
};
