#include "ui/presenter/BackgroundSearch.h"

#include "ui/presenter/SearchPresenter.h"

void CBackgroundSearch::Start(SearchRequest request, CBackgroundTask::ProgressFunction onProgress,
                              CBackgroundTask::EndedFunction onEnded) {
    if (IsRunning())
        return;
    m_outcome = CSearchDone{};
    m_task.Start(
        [this, request = std::move(request)](CSearchControl& control) mutable {
            request.control = &control;
            m_outcome = RunFileSearch(request);
        },
        std::move(onProgress), std::move(onEnded));
}

bool CBackgroundSearch::Finish(CSearchPresenter& presenter) {
    if (!IsRunning())
        return false;
    if (const std::exception_ptr failure = m_task.Join())
        presenter.FinishSearch(failure);
    else
        presenter.FinishSearch(m_outcome);
    return true;
}
