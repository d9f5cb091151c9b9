#pragma once

#include <string>
#include <vector>

// Runs a program and collects what it wrote and how it ended.
struct ProcessResult {
    int status = -1; // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workDir = "",
                         const std::string& input = "");
