#pragma once

#include "messages/Language.h"
#include "signature/DefinitionRepair.h"

#include <string>

// Why an entry was not repaired, from the catalog in a language (CP932); empty for an
// entry that was kept or repaired.
std::string RepairRefusalMessage(const CRepairResult& result, Language language);
// The other candidates of an entry not repaired, with their scores ("other candidates:
// 0x1A20 (0.55), ..."), and where the old pattern differs from the bytes at the best one
// ("bytes that differ from the old pattern: +3 +4"); empty when there are none.
std::string RepairOtherCandidatesText(const CRepairResult& result, Language language);
std::string RepairDifferingBytesText(const CRepairResult& result, Language language);
