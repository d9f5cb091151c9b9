#pragma once

#include "engine/FileSearch.h"

#include <string>

// The result text of a search, empty when it did not end well.
inline std::string ResultTextOf(const SearchOutcome& outcome) {
    return outcome ? outcome->resultText : std::string();
}
