#pragma once

#include "engine/FileSearch.h"
#include "engine/SearchControl.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

class CSearchPresenter;

// One search at a time on a thread of its own, for a view that keeps its user-interface
// thread free. The view hands over the presenter's request, passes each callback on to
// its own thread (they are called on the search's threads), and calls Finish there once
// the search has said it ended.
class CBackgroundSearch {
public:
    static constexpr int PROGRESS_RANGE = 1000;
    // The share of the target read, 0 to PROGRESS_RANGE; called only when it changes.
    using ProgressFunction = std::function<void(int done)>;
    using EndedFunction = std::function<void()>;

    CBackgroundSearch() = default;
    CBackgroundSearch(const CBackgroundSearch&) = delete;
    CBackgroundSearch& operator=(const CBackgroundSearch&) = delete;
    ~CBackgroundSearch() { Abandon(); }

    // From Start until Finish or Abandon.
    bool IsRunning() const { return m_worker.joinable(); }
    void Start(SearchRequest request, ProgressFunction onProgress, EndedFunction onEnded);
    void Cancel();
    // Waits for the ended search and hands its outcome, or what it threw, to the
    // presenter. False, doing nothing, when no search runs (one abandoned meanwhile).
    bool Finish(CSearchPresenter& presenter);
    // Cancels a running search and waits for it, reporting nothing: the view is going.
    void Abandon();

private:
    void Join();

    std::unique_ptr<CSearchControl> m_control;
    std::atomic<int> m_shownProgress{-1};
    // Written by the search's thread before it says it ended, read after the join.
    SearchOutcome m_outcome = CSearchDone{};
    std::exception_ptr m_failure;
    std::thread m_worker;
};
