#pragma once

#include <string>
#include <vector>

// Runs a program and collects what it wrote and how it ended.
struct ProcessResult {
    int status = -1; // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// environment: "NAME=value" settings for the child on top of this process's environment
// (ignored on Windows, where nothing of the kind is needed so far).
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workDir = "",
                         const std::string& input = "",
                         const std::vector<std::string>& environment = {});
