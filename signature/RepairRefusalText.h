#pragma once

#include "messages/Language.h"
#include "signature/DefinitionRepair.h"

#include <string>

// Why an entry was not repaired, from the catalog in a language (CP932); empty for an
// entry that was kept or repaired.
std::string RepairRefusalMessage(const CRepairResult& result, Language language);
