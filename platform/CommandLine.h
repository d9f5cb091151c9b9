#pragma once

#include <string>
#include <vector>

// The program's arguments, its own name first. On Linux argv as given; on Windows the
// UTF-16 command line as UTF-8, since argv holds the ANSI code page, which cannot
// spell every path.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
