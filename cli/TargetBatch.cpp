/*
 * Spreads a batch over threads: each worker draws the next free index from one atomic counter and
 * fills the report at that index, so no two workers touch the same slot and the target order holds
 * without a lock.
 */
#include "cli/TargetBatch.h"

#include <algorithm>
#include <atomic>
#include <thread>

std::vector<CTargetReport>
RunTargetBatch(const std::vector<std::string>& targets,
               const std::function<CTargetReport(size_t index, const std::string& target)>& work) {
    std::vector<CTargetReport> reports(targets.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < targets.size(); i = next++) {
            try {
                reports[i] = work(i, targets[i]);
            } catch (...) {
                reports[i].failure = std::current_exception();
            }
        }
    };
    // With 3 targets and 8 cores this is 3: two started threads and the caller itself.
    const size_t threads =
        std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), targets.size());
    {
        // The inner scope ends by joining the jthreads, so every report is filled before the
        // return.
        std::vector<std::jthread> pool;
        for (size_t t = 1; t < threads; ++t) {
            try {
                pool.emplace_back(worker);
            } catch (const std::system_error&) {
                break; // fewer threads then: the work is shared all the same
            }
        }
        worker();
    }
    return reports;
}
