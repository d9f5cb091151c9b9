#include "ui/presenter/BackgroundSearch.h"

#include "ui/presenter/SearchPresenter.h"

void CBackgroundSearch::Start(SearchRequest request, ProgressFunction onProgress,
                              EndedFunction onEnded) {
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
    request.control = m_control.get();
    m_outcome = CSearchDone{};
    m_failure = nullptr;
    m_worker = std::thread([this, request = std::move(request), onEnded = std::move(onEnded)] {
        try {
            m_outcome = RunFileSearch(request);
        } catch (...) {
            m_failure = std::current_exception();
        }
        onEnded();
    });
}

void CBackgroundSearch::Cancel() {
    if (m_control)
        m_control->Cancel();
}

void CBackgroundSearch::Join() {
    m_worker.join();
    m_control.reset();
}

bool CBackgroundSearch::Finish(CSearchPresenter& presenter) {
    if (!IsRunning())
        return false;
    Join();
    if (m_failure)
        presenter.FinishSearch(m_failure);
    else
        presenter.FinishSearch(m_outcome);
    return true;
}

void CBackgroundSearch::Abandon() {
    if (!IsRunning())
        return;
    Cancel();
    Join();
}
