#pragma once

#include <string>
#include <vector>

struct CCliOptions {
    std::string definitionPath;
    std::vector<std::string> targetPaths;
    std::string outputPath; // empty: standard output
    bool utf8 = false;
    bool json = false;
    bool check = false;
    bool help = false;
    bool version = false;
};

// Parses the command line. False with a one-line reason on a usage error.
bool ParseCliOptions(int argc, char** argv, CCliOptions& options, std::string& error);

// The usage text, in English and Japanese (UTF-8).
const char* CliUsage();
