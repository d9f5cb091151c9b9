#pragma once

#include "engine/FileSearch.h"
#include "ui/presenter/BackgroundTask.h"

class CSearchPresenter;

// The search of the main dialog as background work: the presenter's request run by
// RunFileSearch, its outcome handed back to the presenter.
class CBackgroundSearch {
public:
    static constexpr int PROGRESS_RANGE = CBackgroundTask::PROGRESS_RANGE;

    bool IsRunning() const { return m_task.IsRunning(); }
    void Start(SearchRequest request, CBackgroundTask::ProgressFunction onProgress,
               CBackgroundTask::EndedFunction onEnded);
    void Cancel() { m_task.Cancel(); }
    // Waits for the ended search and hands its outcome, or what it threw, to the
    // presenter. False, doing nothing, when no search runs (one abandoned meanwhile).
    bool Finish(CSearchPresenter& presenter);
    // Cancels a running search and waits for it, reporting nothing: the view is going.
    void Abandon() { m_task.Abandon(); }

private:
    // Written by the search's thread before it says it ended, read after the join.
    SearchOutcome m_outcome = CSearchDone{};
    CBackgroundTask m_task;
};
