#pragma once

#include "signature/DefinitionRepair.h"
#include "signature/internal/RepairContext.h"
#include "signature/internal/RepairScorer.h"
#include "signature/internal/RepairSeed.h"

#include <cstdint>
#include <optional>
#include <vector>

// The ways of finding an entry's place in the new build, cheapest first. Each adds the
// places it finds to the scorer (or anchors for an alignment to the seeds) and stops
// when the context's work budget is spent.

// By the old pattern (RepairByPattern.cpp): the pattern itself, searched as the engine
// does, when it is still unique (returns its match), and parts of it that still
// identify the old place.
std::optional<uint64_t> TryUnchanged(CRepairContext& context, CRepairScorer& scorer,
                                     const CRepairRequest& request, const CPattern& pattern);
void TryShortened(CRepairContext& context, CRepairScorer& scorer, const CPattern& pattern);

// By the old code (RepairByCode.cpp): from the place and nearby instructions, with
// tight and with loose wildcards.
void TryShifted(CRepairContext& context, CRepairScorer& scorer);
// The old code from the place with the targets of its calls and jumps kept: where a block
// of code moved as a whole, twins that only their place among the others tells apart.
void TryMovedTogether(CRepairContext& context, CRepairScorer& scorer);

// By what the code refers to (RepairByReference.cpp): the data it uses, the calls to it
// and the functions it calls.
void TryDataAnchors(CRepairContext& context, std::vector<CSeed>& seeds);
// The PE import that the old place's first instruction goes through, by its name.
void TryImport(CRepairContext& context, CRepairScorer& scorer);
void TryCalls(CRepairContext& context, CRepairScorer& scorer, std::vector<CSeed>& seeds);

// Through the jumps to the old place (RepairByReference.cpp), for a part split off from
// its function: each jump's place found again with the ways above, the jump there gives
// the new place.
void TryJumpSources(CRepairContext& context, CRepairScorer& scorer);
// Through the calls to the old place (RepairByReference.cpp), for an entry no place is
// certain for yet: each call's place found again with the ways by code, the call there
// confirms the place it reaches when the code there is as alike as anywhere.
void TryCallSources(CRepairContext& context, CRepairScorer& scorer);

// The ways by the old code (DefinitionRepair.cpp): from shifted code to alignment, the
// jumps to the place and the calls to it, until one is sure.
void FindByCode(CRepairContext& context, CRepairScorer& scorer);

// By alignment (RepairByAlignment.cpp): unchanged code nearby as anchors, and the
// instructions around the old place aligned with those around each anchor.
void TryNeighbours(CRepairContext& context, std::vector<CSeed>& seeds);
void AlignSeed(CRepairContext& context, CRepairScorer& scorer, const CSeed& seed, bool exact);
void AlignSeeds(CRepairContext& context, CRepairScorer& scorer, const std::vector<CSeed>& seeds);
// The places that rest on the code before the entry and hold another function of the old
// build: that code backs them no more.
void DoubtOtherFunctions(CRepairContext& context, CRepairScorer& scorer);
