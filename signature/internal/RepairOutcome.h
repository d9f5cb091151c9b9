#pragma once

#include "signature/DefinitionRepair.h"
#include "signature/internal/RepairContext.h"
#include "signature/internal/RepairScorer.h"

#include <cstdint>
#include <optional>

// The report on one entry from the places scored for it: kept, repaired with a new
// pattern for its place, or not repaired with the best candidate and the reason.
CRepairResult BuildRepairResult(const CRepairContext& context, const CRepairScorer& scorer,
                                const CRepairRequest& request, std::optional<uint64_t> kept);
