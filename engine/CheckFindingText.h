#pragma once

#include "definition/ValueEntry.h"
#include "engine/PatternFinding.h"
#include "messages/Language.h"
#include "scan/NearestCandidate.h"

#include <string>

// The texts of a checking search's findings for a person.

// Where a pattern not found comes nearest, in the user's language (UTF-8): the place and
// how many of the pattern's fixed bytes match there.
std::string NearestText(const CNearestCandidate& nearest, Language language);
// The target's bytes at that place, those that differ from the pattern in brackets:
// "31 ED [4A] 89".
std::string MarkedBytes(const CNearestCandidate& nearest);

// Why an EXPECT could not be evaluated (CP932): an entry it names has no value ("X has
// no value"), or the search's failure in evaluating it, naming the entry.
std::string UncheckedExpectationText(const CExpectationFinding& expectation,
                                     const CValueEntry& entry, Language language);
