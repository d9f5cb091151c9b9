/*
 * Maps how a search ended to the exit status; a missing path and a failed open share EXIT_NO_FILE.
 */
#include "cli/ExitStatus.h"

int ExitFor(SearchStatus status) {
    switch (status) {
    case SearchStatus::Ok:
        return EXIT_OK;
    case SearchStatus::PathNotFound:
    case SearchStatus::OpenFailed:
        return EXIT_NO_FILE;
    case SearchStatus::BadDefinition:
        return EXIT_BAD_DEFINITION;
    case SearchStatus::RunFailed:
        return EXIT_FAILED;
    }
    return EXIT_FAILED;
}
