#pragma once

#include "signature/DefinitionRepair.h"
#include "signature/internal/RepairContext.h"
#include "signature/internal/RepairEvidence.h"
#include "signature/internal/RepairSeed.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The places found for one entry, each scored by how alike the code there is to the
// code at the old place; the best one and how sure it is.
class CRepairScorer {
public:
    explicit CRepairScorer(const CRepairContext& context) : m_context(context) {}

    // A candidate place. A unique pattern behind it (exact) counts on top of the
    // likeness of the code; a place found twice keeps its cheapest method. When the old
    // place starts a function, the candidate is taken to the start of its function, or
    // dropped when it has none nearby. A pattern of the code before a function's entry
    // (fromCodeBefore) finds the function before it: it counts only where the code
    // around the old place moved too (the function after it may be another one now).
    void Add(uint64_t candidate, RepairMethod method, bool exact, bool fromCodeBefore = false);
    // A candidate an alignment put where a unique anchor near the old place (a datum it
    // uses, a piece of code found again) says it is: its place does not rest on likeness.
    void AddPlacedByAnchor(uint64_t candidate, RepairMethod method, bool exact,
                           bool fromCodeBefore);
    // The place whose first instruction goes through the new build's address slot of the
    // import the old place's first instruction goes through (found by the import's name),
    // the only instruction of its kind there that does: an import's thunk, which only its
    // slot tells from the others, is named by it above all else.
    void AddNamedByImport(uint64_t candidate);
    // A place reached by the jump at the place that corresponds, for certain, to the
    // old place's jump: a part split off from its function is named by its function, and
    // other parts that only look alike are no rivals to it, when its own code is alike
    // too (THROUGH_JUMP_ALIKE).
    void AddThroughJump(uint64_t candidate);
    // The places the code around that jump, in the new build, jumps to: a part split off
    // from that function is among them, and lookalike parts of other functions are not.
    // Those alike (THROUGH_JUMP_ALIKE) outrank places that only look alike; the place the
    // jump itself reaches outranks them.
    void SetJumpingCodeTargets(const std::vector<uint64_t>& targets);
    // The places the calls to the old place reach in the new build, for the calls found
    // surely, each with the confidence it was found with. A call that reaches a place as
    // alike as any other (THROUGH_CALL_ALIKE at least) confirms it: the caller and the
    // code agree, which is surer than either alone. Calls that agree (CALLS_THAT_NAME of
    // them) name their place, alike as much, whatever other places look like, and only
    // places named so are rivals to it. Calls that disagree do nothing.
    void ConfirmByCalls(const std::vector<std::pair<uint64_t, double>>& named);
    // The places a call could confirm, and raise: those no other place outscores.
    std::vector<uint64_t> Confirmable() const;
    // Where a piece of the function's own code (from the old place on) went, found
    // again, whether or not its alignment gave a place: a place that the code before the
    // entry backs, elsewhere, is another function that now follows that code.
    void AddOwnCodeShift(int64_t shift) { m_ownCodeShifts.push_back(shift); }
    // The places that the code before the entry raises above their likeness: the
    // neighbours back them and their own code went nowhere else.
    std::vector<uint64_t> BackedByCodeBefore() const;
    // The function at the candidate is another function of the old build, found there by
    // its own code at another entry: the code before the entry backs it no more.
    void SetAnotherOldFunction(uint64_t candidate);
    // Unchanged code near the old place, found again: code moves in blocks, so a place
    // where most of it moved to is where the old code went, and places elsewhere that
    // only look alike are no rivals to it.
    void SetNeighbours(const std::vector<CSeed>& neighbours);
    // The best place and its confidence: its score, less when another comes close. Code
    // that repeats around the old place or around the best one (uniform bytes, runs of
    // one instruction) has a rival as good one instruction away: half the score.
    std::optional<uint64_t> Best(double& confidence, RepairMethod& method) const;
    // Whether the best place is doubtful because functions near the old place look as
    // alike in the old build.
    bool DoubtedByLookalikes() const;
    // Whether the best place is sure enough to skip the costlier methods.
    bool Sure() const;
    // Whether the best place is certain enough to be reported as the entry's place.
    bool Certain() const;
    size_t Count() const { return m_candidates.size(); }
    // How alike the code at a place is to the old code, whether or not it is a candidate.
    double Likeness(uint64_t place) const { return Similarity(place); }
    // What names a place besides its likeness (as for rivals: 0 nothing, up to 5 its
    // import), whether or not it is a candidate.
    int NamedStrength(uint64_t place) const;
    // Up to count candidates with their scores, the highest first.
    std::vector<std::pair<uint64_t, double>> Ranked(size_t count) const;

    // The score of a place that evidence other than its likeness confirms (a call found
    // with confidence site, its place among its neighbours with 1).
    static double ConfirmedScore(double site, double likeness);
    // A place at least this alike may be confirmed by its place among its neighbours.
    static constexpr double CONFIRMABLE = 0.6;

    // A candidate this good ends the search before the costlier methods.
    static constexpr double SURE = 0.9;
    // Within this score of the best, another place makes the best one doubtful.
    static constexpr double RIVAL_MARGIN = 0.2;

    // A function from its entry to its end this alike to the old one is the same function,
    // whatever code now stands before it: this is its likeness then. Shorter functions
    // than the least are too plain to tell apart this way.
    static constexpr double WHOLE_FUNCTION_ALIKE = 0.9;
    static constexpr size_t WHOLE_FUNCTION_LEAST = 8;

    // How alike the code a jump reaches must be to the old code for the jump to name it.
    static constexpr double THROUGH_JUMP_ALIKE = 0.7;
    // How much less surely than an entry must be a jump's own place may be found, and still
    // name the place it reaches (as alike as THROUGH_JUMP_ALIKE): the code there is the
    // function that jumps even where a neighbouring jump of it is taken for this one.
    static constexpr double JUMP_SITE_MARGIN = 0.11;
    // How alike the code a call reaches must be to the old code for the call to confirm it.
    static constexpr double THROUGH_CALL_ALIKE = 0.55;
    // So many calls found surely that agree name their place, however alike another is.
    static constexpr size_t CALLS_THAT_NAME = 2;
    // How far from where the function's own code moved a place may be, and still be its
    // entry: the instructions between (up to 8) may have grown.
    static constexpr uint64_t OWN_CODE_SLACK = 64;
    // How far from where the code around it moved a place may be, and still be in place:
    // the code between may have grown or shrunk.
    static constexpr uint64_t NEIGHBOUR_SLACK = 4096;

    // Whether the bytes around the offset repeat with a short period.
    static bool Repeats(const CSignatureFile& file, uint64_t offset);

private:
    struct CScored {
        double score = 0;
        double likeness = 0;
        RepairMethod method = RepairMethod::None;
        bool throughJump = false;
        bool namedByImport = false;
        bool namedByCalls = false;
        bool jumpedToNearby = false;
        // The score a pattern of the code before the entry gives, where the neighbours
        // back it.
        double beforeEntryScore = 0;
        bool byOwnCode = false; // a unique pattern of the code from the old place found it
        bool placedByAnchor = false;
        bool anotherOldFunction = false;
    };
    // The candidate's entry, new or merged with one already there; none when the place
    // is dropped.
    CScored* Insert(uint64_t candidate, RepairMethod method, bool exact, bool fromCodeBefore);
    // The best place, how sure it is, and why it is doubtful.
    struct CVerdict {
        std::optional<uint64_t> best;
        double confidence = 0;
        RepairMethod method = RepairMethod::None;
        bool doubtedByLookalikes = false;
    };
    CVerdict Judge() const;
    double Similarity(uint64_t candidate) const;
    // Whether a call lies in the new build's code from one offset up to another.
    bool CallBetween(uint64_t from, uint64_t to) const;
    // When the old place starts a function: how alike the old code is to the functions
    // near it in the old build. As alike, their new places are rivals to one found by
    // likeness alone.
    // toldByData: only the lookalikes whose data (CDataEvidence) do not tell them apart.
    double OldLookalike(bool toldByData = false) const;
    // Whether the data the code at the candidate refers to are the old code's data, or
    // contradict them (cached).
    CDataEvidence DataAt(uint64_t candidate) const;
    // Whether the candidate rests on where the code before the entry went, while a piece
    // of the function's own code, found again, went elsewhere: another function may
    // follow that code now.
    bool OwnCodeWentElsewhere(uint64_t candidate, const CScored& scored) const;
    // The candidate's score, with what the code before the entry gives where it counts.
    double Score(uint64_t candidate, const CScored& scored) const;
    // When the old place is a function's entry: how alike the functions are as a whole,
    // or 0 when not alike enough to count.
    double WholeFunctionSimilarity(uint64_t candidate) const;
    // What names the candidate besides its likeness: 5 its import, 4 calls that agree, 3 a
    // jump, 2 the code around that jump jumps to it, 1 the neighbours (it lies where most
    // of them moved), 0 nothing. Only places named as strongly are rivals.
    int Anchoring(uint64_t candidate, const CScored& scored) const;

    const CRepairContext& m_context;
    std::map<uint64_t, CScored> m_candidates;
    std::vector<int64_t> m_neighbourShifts; // new less old offset of each neighbour
    std::vector<int64_t> m_ownCodeShifts;   // the same for the function's own code
    struct COldLookalike {
        uint64_t place = 0; // the old place it is of
        double likeness = 0;
        double notToldByData = 0; // of those the data do not tell apart
    };
    mutable std::optional<COldLookalike> m_oldLookalike;
    mutable std::map<std::pair<uint64_t, uint64_t>, CDataEvidence> m_data; // (old, candidate)
};
