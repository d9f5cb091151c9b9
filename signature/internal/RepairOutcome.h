#pragma once

#include "signature/DefinitionRepair.h"
#include "signature/internal/RepairContext.h"
#include "signature/internal/RepairScorer.h"

#include <cstdint>
#include <optional>

// Where the old pattern, searched as the engine does, finds its first match in the new
// build, and whether that match is its only one.
struct CFirstMatch {
    std::optional<uint64_t> at;
    bool unique = false;
};

// The report on one entry from the places scored for it: kept, repaired with a new
// pattern for its place, or not repaired with the best candidate and the reason. The
// old pattern's first match, where the code there is as the old code and nothing names
// another place more strongly, is the entry's place: a definition that finds the right
// place is never moved to a lookalike that an update added, and an ambiguous pattern
// only gets a pattern unique there.
CRepairResult BuildRepairResult(CRepairContext& context, const CRepairScorer& scorer,
                                const CRepairRequest& request, const CFirstMatch& first);
