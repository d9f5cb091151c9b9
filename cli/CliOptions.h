#pragma once

#include <string>
#include <vector>

struct CCliOptions {
    std::string definitionPath;
    std::vector<std::string> targetPaths; // those given, then those of --targets-from
    std::string targetsFrom;              // a file of target paths, "-" for standard input
    bool nulSeparated = false;            // -0: that file's paths end in NUL, not LF
    std::string outputPath;               // empty: standard output
    bool utf8 = false;
    bool json = false;
    bool check = false;
    bool help = false;
    bool version = false;
};

// Parses the command line. False with a one-line reason on a usage error. The paths of
// --targets-from are read later, by ReadTargetList.
bool ParseCliOptions(int argc, char** argv, CCliOptions& options, std::string& error);

// The usage text, in English and Japanese (UTF-8).
const char* CliUsage();
