#include "ui/presenter/BackgroundTask.h"

#include <utility>

void CBackgroundTask::Start(Work work, ProgressFunction onProgress, EndedFunction onEnded) {
    if (IsRunning())
        return;
    m_shownProgress = -1;
    m_control = std::make_unique<CSearchControl>(
        [this, onProgress = std::move(onProgress)](uint64_t done, uint64_t total) {
            const int share =
                total == 0 ? PROGRESS_RANGE : static_cast<int>(done * PROGRESS_RANGE / total);
            if (m_shownProgress.exchange(share) != share)
                onProgress(share);
        });
    m_failure = nullptr;
    m_worker = std::thread([this, work = std::move(work), onEnded = std::move(onEnded)] {
        try {
            work(*m_control);
        } catch (...) {
            m_failure = std::current_exception();
        }
        onEnded();
    });
}

void CBackgroundTask::Cancel() {
    if (m_control)
        m_control->Cancel();
}

std::exception_ptr CBackgroundTask::Join() {
    if (!IsRunning())
        return nullptr;
    m_worker.join();
    m_control.reset();
    return std::exchange(m_failure, nullptr);
}

void CBackgroundTask::Abandon() {
    if (!IsRunning())
        return;
    Cancel();
    Join();
}
