#pragma once

#include <string_view>

// The ways a search run can fail; each has a message in CP932 ending in CR LF.
enum class SearchError : int {
    NoError = 0,
    ReferenceLoop = 1,
    ValueNotComputable = 2,
    BadFormat = 3,
    BadPattern = 4,
    PatternNotFound = 5,
    OutOfFile = 6,
    WorkFileNotCreated = 7,
    NameNotFound = 8,
};

// The message of a code from 1 to 8; empty for NoError and unknown codes.
std::string_view SearchErrorMessage(SearchError code);
