#pragma once

#include "image/ImageLayout.h"

#include <string>

// Searches every PATTERN entry of the definition (all of them in one shared pass) and reports, one
// line per entry, where it was found and whether it is ambiguous (a second match in its search
// direction), not found, or a bad pattern. An entry of any type whose name repeats an earlier
// one (ASCII case folded) is reported as shadowed, with the line of the entry a search uses.
struct CPatternCheck {
    bool ready = false;     // the files opened and the definition was read
    bool allFound = false;  // every pattern was found at least once
    bool allUnique = false; // and none of them twice, and no entry shadowed
    std::string report;     // UTF-8 lines
};

CPatternCheck CheckPatterns(const std::string& definitionPath, const std::string& targetPath,
                            const CImageReading& reading = {});
