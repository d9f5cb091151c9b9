#pragma once

#include "signature/DefinitionRepair.h"

#include <cstdint>

// An instruction of the old code and the instruction of the new code it corresponds to.
struct CSeed {
    uint64_t oldAnchor = 0;
    uint64_t newAnchor = 0;
    RepairMethod method = RepairMethod::Alignment;
};
