#pragma once

#include "signature/internal/RepairContext.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the functions around the old place say of a candidate: the functions nearest the
// old place on each side in the old build (after a return or jump and padding, or called),
// each found again in the new build by its own code (unique in both), should lie on the
// same side of the candidate and have moved about as far. A way that slid to a lookalike
// puts the candidate past them, or far from where they went.
struct CNeighbourOrder {
    size_t agree = 0;          // neighbours found again on their old side
    size_t disagree = 0;       // found again on the other side, or at the candidate
    bool holdsAnother = false; // one of them went to the candidate itself
    bool measured = false;     // code of a PE or ELF image: the neighbours were looked for
    size_t beforeAgree = 0, beforeDisagree = 0, afterAgree = 0, afterDisagree = 0;
    // What may confirm a place: the neighbours found again, and those of them that moved
    // with it as in a point release (by a quarter of the distance at most), on each side.
    // Across a major update more agree than that, which is no contradiction, but no
    // confirmation either.
    size_t found = 0, beforeFirm = 0, afterFirm = 0;
    // The nearest neighbour on each side that agrees: its old and its new place.
    std::optional<std::pair<uint64_t, uint64_t>> nearestBefore, nearestAfter;

    // Several neighbours against the candidate and few for it (a function rewritten by an
    // update moves its neighbours a little on its own), or the candidate is another old
    // function's new place.
    bool Contradicts() const {
        return holdsAnother || (disagree >= LEAST_AGAINST && disagree > 2 * agree);
    }
    static constexpr size_t LEAST_AGAINST = 3;
    // Several neighbours for the candidate and few against it: what confirms a place
    // that nothing else tells apart from its lookalikes.
    bool Supports() const {
        const size_t firm = beforeFirm + afterFirm;
        return !holdsAnother && firm >= LEAST_FOR && 2 * (found - firm) <= firm;
    }
    static constexpr size_t LEAST_FOR = 2;
};

// Looks for up to NEIGHBOURS_EACH_SIDE functions on each side within NEIGHBOUR_REACH
// bytes of the old place (trying at most NEIGHBOURS_TRIED_EACH_SIDE), on the entry's budget.
// Nothing is found (no evidence) for bytes that are not code of a PE or ELF image.
CNeighbourOrder MeasureNeighbourOrder(CRepairContext& context, uint64_t candidate);

constexpr size_t NEIGHBOURS_EACH_SIDE = 3;
constexpr size_t NEIGHBOURS_TRIED_EACH_SIDE = 24;
constexpr uint64_t NEIGHBOUR_REACH = 4096;
// A neighbour d bytes from the old place moved with the candidate when the two moves
// differ by at most d / NEIGHBOUR_GROWTH + NEIGHBOUR_SLACK_BYTES, or, where the whole
// program's code grew or shrank more (CRepairContext::CodeGrowth), by d times that change.
constexpr uint64_t NEIGHBOUR_GROWTH = 4;
constexpr uint64_t NEIGHBOUR_SLACK_BYTES = 128;

// What the lookalikes of the old code say of a candidate. Functions made from one template
// (the destructors of a family of classes, accessors of one structure, generated code)
// have the same code to their first return or jump; a pattern that was unique in the old
// build was so only by the bytes of the functions after it, and a new build that places
// another member of the family before that function gives the pattern's match, or code
// shifted or aligned from it, to that member. The code to the first return or jump
// (memory displacements as wildcards) is looked for between the nearest neighbours found
// again on each side (or within NEIGHBOUR_REACH where none is): in both builds it must
// match as often there, the candidate being the same of them as the old place was.
// Otherwise nothing but likeness tells the candidate from its lookalikes.
struct CLookalikeOrder {
    bool lookalikes = false; // the candidate's code matches elsewhere between its neighbours
    size_t oldCount = 0, newCount = 0; // matches between the neighbours in each build
    size_t oldRank = 0, newRank = 0;   // which of them the old place and the candidate are
    // The candidate holds other code, while the old code's start stands at functions around it.
    bool outside = false;
    bool bounded = true; // a neighbour found again bounds the family on one side at least
    // For a family that no neighbour bounds: a function farther away was found again, and
    // the members between it and the old place, and between its new place and the candidate.
    bool anchored = false;
    size_t oldFromAnchor = 0, newFromAnchor = 0;

    // Whether the candidate is not shown to be the old place's member of the family.
    // firstOfOldPattern: it is the old pattern's first match, which a definition finds
    // (counted in its direction, forward or not) as it found the old place; where the
    // family grew, that match still counts as the same member counted from that side.
    // A candidate beside the family, not in it, is not the old place's member either. A
    // family that no neighbour bounds looks the same around each member: only the members
    // counted from a function farther away tell the candidate's, unless it is that match.
    bool Contradicts(bool firstOfOldPattern, bool forward) const {
        if (outside)
            return !firstOfOldPattern;
        if (!lookalikes)
            return false;
        if (!bounded && !firstOfOldPattern && (!anchored || oldFromAnchor != newFromAnchor))
            return true;
        if (oldCount == newCount)
            return oldRank != newRank;
        return !firstOfOldPattern ||
               (forward ? oldRank != newRank : oldCount - oldRank != newCount - newRank);
    }
};

CLookalikeOrder CompareLookalikes(CRepairContext& context, uint64_t candidate,
                                  const CNeighbourOrder& order);

// How far from the old place, and how many functions beyond the neighbours, a function is
// looked for that a family no neighbour bounds is counted from.
constexpr uint64_t FAR_ANCHOR_REACH = 65536;
constexpr size_t FAR_ANCHOR_TRIED = 48;

// What the strings the code refers to say of a candidate: the C strings that the code
// from the old place (to its first return or jump, at most STRING_INSTRUCTIONS) points at
// against those the code from the candidate points at (a PE import's slot: the import's
// name). Functions made alike (a failed
// assertion's call, an accessor of each type) differ in little else.
struct CStringEvidence {
    size_t same = 0;  // strings both refer to
    size_t other = 0; // strings only one of them refers to, of the side with more
    // Of those, the names of imports (PE), which name what the code calls: no update
    // changes them as it may change a message.
    size_t importsSame = 0, importsOther = 0;

    // More strings differ than agree, and more than one (an update may change a message).
    bool Contradicts() const { return other > 1 && other > same; }
    bool ImportsContradict() const { return importsOther > importsSame; }
};

CStringEvidence CompareStrings(const CRepairContext& context, uint64_t candidate);

// What the data the code refers to say of a candidate: each datum (a structure, a table,
// a string) that the code from the old place (as for the strings) points at, against the
// one the code from the candidate points at in the same order, byte for byte (up to
// DATA_BYTES, the words that hold an address inside the image left out: the linker moves
// them), and the functions it calls through an ELF build's linkage stubs, by name
// (CLinkageNames). Functions made from one template (an accessor of each type, an encoder
// that calls its type's descriptor) differ in nothing else, and each points at its own
// type's data or calls its own type's function.
struct CDataEvidence {
    size_t same = 0;  // data alike
    size_t other = 0; // data that differ

    bool Agrees() const { return same > 0 && other == 0; }
    // Something differs: among places that look as alike, not the old one's.
    bool Differs() const { return other > 0; }
    // Only differences: against a place on its own.
    bool Contradicts() const { return other > 0 && same == 0; }
};

// The code at from against the code at to: the old place and a candidate, or the old place
// and a lookalike of it in the old build.
CDataEvidence CompareData(const CRepairContext& context, const CSignatureFile& fromFile,
                          uint64_t from, const CSignatureFile& toFile, uint64_t to);

constexpr uint64_t DATA_BYTES = 32;
constexpr size_t DATA_LEAST_FIXED = 4;

// The file offsets of the data the code from offset (past any padding) refers to, in its
// order, to its first return, jump or padding.
std::vector<uint64_t> ReferencesFrom(const CRepairContext& context, const CSignatureFile& file,
                                     uint64_t offset);
// The strings the code from offset (past any padding) refers to, to its first return, jump
// or padding, sorted; a PE import's name begins with IMPORT_MARK.
std::vector<std::string> StringsFrom(const CRepairContext& context, const CSignatureFile& file,
                                     uint64_t offset);
// Marks an import's name among the strings: a byte no C string found here begins with.
constexpr char IMPORT_MARK = '\x01';

// The name of the PE import whose address slot lies at offset (the slot holds, in the
// file, the RVA of the import's hint and name); none for any other bytes.
std::optional<std::string> ImportNameAt(const CSignatureFile& file, uint64_t offset);

constexpr size_t STRING_INSTRUCTIONS = 48;
constexpr size_t LEAST_STRING = 4; // printable bytes before the NUL
constexpr size_t LONGEST_STRING = 256;
