#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

// What one target of a batch gives: its part of the output, the messages it shows, its
// exit status, or the failure that stopped it.
struct CTargetReport {
    std::string out;
    std::string err;
    int status = 0;
    std::exception_ptr failure;
};

// Runs work for every target (with its index in targets), on as many threads as there are cores
// (never more than targets), and returns the reports in the order of the targets. A failure that
// escapes work is kept in its report.
std::vector<CTargetReport>
RunTargetBatch(const std::vector<std::string>& targets,
               const std::function<CTargetReport(size_t index, const std::string& target)>& work);
