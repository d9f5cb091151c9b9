#pragma once

#include "engine/FileSearch.h"

// The exit statuses of wib2-cli, the same for every command.
enum ExitStatus {
    EXIT_OK = 0,
    EXIT_FAILED = 1,
    EXIT_BAD_DEFINITION = 2,
    EXIT_NO_FILE = 3,
    EXIT_USAGE = 64,
    EXIT_SOFTWARE = 70, // a failure the program did not foresee (EX_SOFTWARE)
};

// The exit status of a search that ended so.
int ExitFor(SearchStatus status);
