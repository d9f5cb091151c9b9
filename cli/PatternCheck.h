#pragma once

#include "engine/FileSearch.h"
#include "engine/CheckFindingText.h"
#include "image/ExecutableImage.h"
#include "messages/Language.h"

#include <string>

// The report of a checking search (SearchRequest::checkPatterns), one line per finding:
// where each PATTERN entry was found and whether it is ambiguous (a second match in its
// search direction), not found, or a bad pattern; an entry of any type whose name repeats
// an earlier one is reported as shadowed, with the line of the entry a search uses. A
// definition of the second syntax says so in a first line, says which FALLBACK found an
// entry (a warning: VALUE found nothing), names a SECTION the target lacks, and reports
// each EXPECT below the patterns.
struct CPatternCheck {
    bool allFound = false;   // every pattern was found at least once
    bool allUnique = false;  // and none of them twice, and no entry shadowed
    bool allExpected = true; // every EXPECT of the second syntax holds
    std::string report;      // UTF-8 lines
};

// headers: the target's, for the section, RVA and VA of each match; their failure is
// reported once, below the lines.
CPatternCheck CheckReport(const SearchOutcome& outcome,
                          const CResult<CExecutableImage, CImageFailure>& headers,
                          Language language = Language::English);
