#pragma once

#include <string>

// Searches every PATTERN entry of the definition (all of them in one shared pass) and reports, one
// line per entry, where it was found and whether it is ambiguous (a second match in its search
// direction), not found, or a bad pattern.
struct CPatternCheck {
    bool ready = false;     // the files opened and the definition was read
    bool allFound = false;  // every pattern was found at least once
    bool allUnique = false; // and none of them twice
    std::string report;     // UTF-8 lines
};

CPatternCheck CheckPatterns(const std::string& definitionPath, const std::string& targetPath);
