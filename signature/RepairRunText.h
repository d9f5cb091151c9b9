#pragma once

#include "messages/Language.h"
#include "messages/MessageId.h"
#include "signature/DefinitionRepair.h"
#include "signature/RepairRun.h"

#include <string>

// The texts of a repair run for a person, from the catalog in a language (CP932).

// The message for a file the run could not find or open: the definition's or a build's.
MessageId RepairFileMessage(const CRepairRunFailure& failure);
// Why the run could not be done.
std::string RepairRunFailureMessage(const CRepairRunFailure& failure, Language language);
// How an entry's new place was found; empty for one that was not found.
std::string RepairMethodText(RepairMethod method, Language language);
