#pragma once

#include "definition/ValueEntry.h"
#include "engine/PatternFinding.h"
#include "engine/SearchControl.h"
#include "engine/SearchError.h"
#include "expr/ExpressionFunctions.h"
#include "image/ImageLayout.h"
#include "platform/File.h"
#include "platform/ProcessMemory.h"
#include "platform/Result.h"
#include "scan/NearestCandidate.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Whether a format template names the "#md5" placeholder, compared as the output
// formatting compares names; a text that merely mentions it only costs a digest.
bool TemplateWantsDigest(std::string_view format);

// Why a search run failed: its code and what it concerns, for a front end to put in
// the user's language.
struct CSearchFailure {
    SearchError code = SearchError::NoError;
    // The entry's name (or, for NameNotFound, the name as the VALUE text writes it); for
    // BadFormat the placeholder's name that matches no entry, or empty; for
    // WorkFileNotCreated the work file's path, which the Japanese message leaves out.
    std::string detail;
    // For BadFormat: the template line, from 1, and whether a placeholder's name matched
    // no entry (a name that may be empty).
    int formatLine = 0;
    bool formatNameUnknown = false;
    // For BadFormat: the template line as the definition file counts its lines (the
    // English message gives it, as bad-line messages do); 0 when not known.
    int formatFileLine = 0;
    // For PatternNotFound, when the engine was asked (SetNearestWanted): where the
    // pattern comes nearest, if anywhere.
    std::optional<CNearestCandidate> nearest = {};
    // For ValueNotComputable: why the expression has no value.
    ExprError expression = ExprError::Malformed;
    // For SectionNotFound the section's name; for the function failures the function's;
    // for NameNotFound the entry whose VALUE text names it.
    std::string subject = {};
    // The target's size when the run had measured it before failing; 0 when it failed
    // before the target was read (a reference loop or an unknown name).
    uint64_t targetSize = 0;

    // The message and what it concerns, CP932: in Japanese the code's message with the
    // detail on the line below it, as the program has always shown it. Empty for
    // NoError (an entry without a type).
    std::string Text(Language language) const;
};

// What a successful run gives back.
struct CSearchResult {
    std::string resultText; // the expanded template, CP932
    uint64_t targetSize = 0;
    std::string targetMd5; // with SetDigestWanted; empty otherwise
};

// How searches are run: the format template, the work file and whether the target's
// digest is wanted. Each Run is one search of one target; everything it builds lives
// only as long as the call, so one engine may run any number of searches.
class CSearchEngine {
public:
    static constexpr const char* DEFAULT_WORK_FILE = "wib.tmp";

    using CRunResult = CResult<CSearchResult, CSearchFailure>;

    void SetFormat(std::string_view format) { m_format.assign(format); }
    // Where the output is staged while it is formatted ("wib.tmp" by default); an empty
    // path stages it in a work file that no folder lists (CFile::OpenAnonymous), which
    // no other run can collide with and nothing can leave behind.
    void SetWorkFilePath(std::string path) { m_workFilePath = std::move(path); }
    // Whether the target's digest is wanted in the result (as a front end that reports
    // it does), so that it is taken beside the pattern search.
    void SetDigestWanted(bool wanted) { m_digestWanted = wanted; }

    // Who follows and may stop the runs (none by default); borrowed.
    void SetControl(CSearchControl* control) { m_control = control; }

    // Whether a run goes on past an entry that fails (no by default). An entry that
    // fails (a pattern bad or not found, an expression that cannot be evaluated or lies
    // outside the target, an entry without a type) is left unresolved, and so is every
    // entry that needs it or reads its value; every other entry gets the value that a
    // run in which nothing fails gives it. The run still fails, with the failure that a
    // run stopping at the first one reports, and formats no output. A loop or an unknown
    // name still ends the run before anything is read.
    void SetKeepGoing(bool keepGoing) { m_keepGoing = keepGoing; }
    // With keep-going: the entries (by name, the first entry of each name) whose values
    // the caller will not take. They are searched as usual, so that their failures are
    // reported, but left unresolved like entries that failed, with every entry that
    // needs them; a run that withholds an entry formats no output (an empty result text).
    void SetWithheld(std::vector<std::string> names) { m_withheld = std::move(names); }
    // The ranges of the target that could not be read from a process (ascending,
    // disjoint; none by default): no pattern matches across them, and a REFERENCE entry
    // whose bytes lie in one fails with UnreadableMemory.
    void SetUnreadable(std::vector<CByteRange> ranges) { m_unreadable = std::move(ranges); }
    // Whether a run that fails because a pattern is not found places it too: the failure
    // then carries the pattern's nearest candidate (FindNearestCandidates), at the cost of
    // one more pass over the target. A checking run places every pattern not found.
    void SetNearestWanted(bool wanted) { m_nearestWanted = wanted; }

    // The definition's syntax (CDefinition::GetSyntax): 2 for the second syntax's
    // patterns, sections, fallbacks and functions in expressions; 1 by default.
    void SetSyntax(int syntax) { m_syntax = syntax; }
    // How the target's headers are read, for SECTION and the functions that convert
    // addresses: as a memory dump (mapped), or with another image base.
    void SetImageReading(const CImageReading& reading) { m_reading = reading; }

    const std::string& GetFormat() const { return m_format; }
    int GetSyntax() const { return m_syntax; }
    const CImageReading& GetImageReading() const { return m_reading; }
    const std::string& GetWorkFilePath() const { return m_workFilePath; }
    bool IsDigestWanted() const { return m_digestWanted; }
    bool IsKeepingGoing() const { return m_keepGoing; }
    const std::vector<std::string>& GetWithheld() const { return m_withheld; }
    const std::vector<CByteRange>& GetUnreadable() const { return m_unreadable; }
    bool IsNearestWanted() const { return m_nearestWanted; }

    // Builds the reference graph, finds the patterns, computes the values and formats
    // the result text, reading the target piece by piece. The entries are borrowed: the
    // run writes nothing into them but values, and takes an entry that is already
    // resolved as computed, so each run wants fresh ones. The first failure ends the run
    // (see SetKeepGoing).
    //
    // With findings and expectations (the second syntax's EXPECT), once the values are
    // computed, appends one expectation for every entry that has an EXPECT, in entry
    // order.
    //
    // With findings, the run checks the patterns too: it keeps going (as SetKeepGoing),
    // asks each pattern for its match after the first as well, and appends to findings,
    // in entry order, one for every PATTERN entry and every entry whose name repeats an
    // earlier one's, once the patterns are searched (a run that fails before reading
    // the target appends none).
    CRunResult Run(std::span<CValueEntry> entries, CFile& target,
                   std::vector<CPatternFinding>* findings = nullptr,
                   std::vector<CExpectationFinding>* expectations = nullptr) const;

private:
    std::string m_format;
    std::string m_workFilePath = DEFAULT_WORK_FILE;
    bool m_digestWanted = false;
    bool m_keepGoing = false;
    bool m_nearestWanted = false;
    std::vector<std::string> m_withheld;
    int m_syntax = 1;
    CImageReading m_reading;
    std::vector<CByteRange> m_unreadable;
    CSearchControl* m_control = nullptr;
};
