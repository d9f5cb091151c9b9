#pragma once

#include "definition/ValueEntry.h"
#include "engine/SearchError.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One whole search from two paths, as the Search command does it: path and open
// checks, reading and parsing the definition, the engine run. A failure comes back
// with the message that reports it, for the front end to show; platform failures
// raise CFileException to the caller.
enum class SearchStatus {
    Ok,
    PathNotFound,  // a path names nothing
    OpenFailed,    // a path cannot be opened as a regular file
    BadDefinition, // the reader refused a line
    RunFailed,     // the engine failed; the message is its error text
};

struct SearchRequest {
    std::string definitionPath;
    std::string targetPath;
    std::string workFilePath = "wib.tmp";
    // Called once both files are open, before anything is read.
    std::function<void()> onFilesOpened;
    // Keep a copy of the entries with their values, and the target's size and digest.
    bool keepDetails = false;
};

struct SearchOutcome {
    SearchStatus status = SearchStatus::Ok;
    std::string resultText;                   // on Ok
    std::string message;                      // on every other status: what to show, CP932
    SearchError error = SearchError::NoError; // on RunFailed
    std::vector<CValueEntry> entries;         // with keepDetails, after the run
    uint64_t targetSize = 0;                  // with keepDetails, once the target was read
    std::string targetMd5;                    // with keepDetails, on Ok
};

SearchOutcome RunSearchCommand(const SearchRequest& request);

// The command's own messages, CP932.
extern const char* const MSG_DEFINITION_NOT_FOUND;
extern const char* const MSG_TARGET_NOT_FOUND;
extern const char* const MSG_DEFINITION_NOT_OPENED;
extern const char* const MSG_TARGET_NOT_OPENED;
