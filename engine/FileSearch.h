#pragma once

#include "definition/Definition.h"
#include "definition/DefinitionFile.h"
#include "definition/ValueEntry.h"
#include "engine/PatternFinding.h"
#include "engine/SearchEngine.h"
#include "engine/SearchError.h"
#include "messages/Language.h"
#include "messages/MessageId.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One whole search of a target file by a definition file, as both front ends run it: path and open
// checks, reading and parsing the definition, the engine run. A failure comes back
// with what it concerns, for the front end to put in the user's language
// (OutcomeMessage); platform failures raise CFileException to the caller.
enum class SearchStatus {
    Ok,
    PathNotFound,  // a path names nothing
    OpenFailed,    // a path cannot be opened as a regular file
    BadDefinition, // the reader refused a line, or the text is too long
    RunFailed,     // the engine failed; the message is its error text
};

struct SearchRequest {
    std::string definitionPath;
    std::string targetPath;
    // Where the output is staged; empty: in a work file that no folder lists.
    std::string workFilePath = "wib.tmp";
    // Called once both files are open, before anything is read.
    std::function<void()> onFilesOpened;
    // Called with the open target once the definition is read, before the search, for
    // a front end that reads the target's headers too.
    std::function<void(CFile& target)> onTargetOpened;
    // Keep a copy of the entries with their values, and the target's size and digest.
    bool keepDetails = false;
    // Who follows and may stop the run; borrowed, may be null.
    CSearchControl* control = nullptr;
    // Go on past entries that fail, and the entries whose values are not wanted (see
    // CSearchEngine::SetKeepGoing and SetWithheld); with keepDetails, the entries kept
    // hold every value that could be had.
    bool keepGoing = false;
    std::vector<std::string> withheld;
    // How the target's headers are read (--mapped, --base), for SECTION and the
    // functions that convert addresses.
    CImageReading reading;
    // Check the patterns too (see CSearchEngine::Run): the outcome keeps the findings,
    // the entries and their lines.
    bool checkPatterns = false;
    // A run that fails on a pattern not found places it too: the failure carries its
    // nearest candidate (CSearchEngine::SetNearestWanted).
    bool nearestWanted = false;
    // The ranges of a process's module that could not be read, when the target is one
    // read into a file (see CSearchEngine::SetUnreadable).
    std::vector<CByteRange> unreadable;
};

// What a search kept besides its result, whether it ended well or not: with keepDetails
// the entries with their values and the target's size and digest, with checkPatterns the
// entries, their lines and the findings.
struct CSearchDetails {
    std::vector<CValueEntry> entries;      // after the run
    std::vector<int> entryLines;           // with checkPatterns: each entry's line
    std::vector<CPatternFinding> findings; // with checkPatterns
    // With checkPatterns, the second syntax's EXPECT of every entry that has one.
    std::vector<CExpectationFinding> expectations;
    int syntax = 1; // the definition's, once it was read
    // The first line of the definition that is not code page 932 text, 0 for none; set
    // whatever the request, once the definition was read (a bad line's too).
    int notCp932Line = 0;
    uint64_t targetSize = 0; // with keepDetails, once the target was read
    std::string targetMd5;   // with keepDetails, on success
};

// A search that ended well.
struct CSearchDone {
    std::string resultText;
    CSearchDetails details;
};

// Why a search did not end well, with what it concerns, for the front end to put in the
// user's language (OutcomeMessage).
struct CSearchStop {
    SearchStatus status = SearchStatus::RunFailed; // never Ok
    // On PathNotFound and OpenFailed: which file (DefinitionNotFound, TargetNotOpened...)
    // and its path.
    MessageId messageId = MessageId::DefinitionNotFound;
    std::string path;
    CDefinitionFailure definitionFailure; // on BadDefinition
    CSearchFailure failure;               // on RunFailed: the run's failure and its code
    CSearchDetails details;
};

using SearchOutcome = CResult<CSearchDone, CSearchStop>;

SearchOutcome RunFileSearch(const SearchRequest& request);

// Ok, or the status of the stop.
SearchStatus StatusOf(const SearchOutcome& outcome);
// What the search kept, whatever its end.
const CSearchDetails& DetailsOf(const SearchOutcome& outcome);
// Whether the front end stopped the run (CSearchControl).
bool IsCancelled(const SearchOutcome& outcome);

// What to show for a search that did not end well, in a language, CP932; empty for a
// search that did and for the runs that fail without a message (an entry without a type).
std::string OutcomeMessage(const CSearchStop& stop, Language language);
std::string OutcomeMessage(const SearchOutcome& outcome, Language language);
// The stable code of that message ("pattern-not-found"); empty when there is none.
std::string_view OutcomeCode(const CSearchStop& stop);
std::string_view OutcomeCode(const SearchOutcome& outcome);
