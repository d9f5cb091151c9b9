#pragma once

#include "messages/Language.h"
#include "scan/NearestCandidate.h"

#include <string>

// Where a pattern not found comes nearest, in the user's language (UTF-8): the place and
// how many of the pattern's fixed bytes match there.
std::string NearestText(const CNearestCandidate& nearest, Language language);
// The target's bytes at that place, those that differ from the pattern in brackets:
// "31 ED [4A] 89".
std::string MarkedBytes(const CNearestCandidate& nearest);
