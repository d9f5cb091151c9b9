#pragma once

#include "expr/ExpressionFunctions.h"
#include "messages/Language.h"
#include "messages/MessageId.h"

#include <optional>
#include <string_view>

// The ways a search run can fail; each has a message in the catalog.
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
    Cancelled = 9, // the front end stopped the run (CSearchControl)
    // The second syntax's: the detail is the entry, the subject the section or function.
    SectionNotFound = 10,
    UnknownFunction = 11,
    FunctionArguments = 12,   // a function given other than one argument
    FunctionOutsideFile = 13, // a function read past the end of the target
    FunctionNoAddress = 14,   // a conversion of an address that the headers do not map
    // A REFERENCE entry's bytes, or a function's, lie in memory of a process that
    // could not be read.
    UnreadableMemory = 15,
};

// Whether the failure names a subject beside its entry (CSearchFailure::subject).
inline bool IsSubjectError(SearchError code) {
    return code >= SearchError::SectionNotFound && code <= SearchError::FunctionNoAddress;
}

// The catalog's reason why an expression has no value (Malformed, Unbalanced,
// DivisionByZero; any other code reads as Malformed).
MessageId ExpressionReasonMessage(ExprError error);

// The catalog's message of a code from 1 to 15; empty for NoError and unknown codes.
std::optional<MessageId> SearchErrorMessageId(SearchError code);
// The message of a code from 1 to 15 in a language, placeholders unfilled (the Japanese
// one ends in CR LF, the detail following it); empty for NoError and unknown codes.
std::string_view SearchErrorMessage(SearchError code, Language language);
