#pragma once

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
};

// The catalog's message of a code from 1 to 9; empty for NoError and unknown codes.
std::optional<MessageId> SearchErrorMessageId(SearchError code);
// The message of a code from 1 to 9 in a language, placeholders unfilled (the Japanese
// one ends in CR LF, the detail following it); empty for NoError and unknown codes.
std::string_view SearchErrorMessage(SearchError code, Language language);
