#pragma once

#include "scan/Pattern.h"
#include "signature/CodeTemplate.h"
#include "signature/DataReferences.h"
#include "signature/DefinitionRepair.h"
#include "signature/InstructionAlignment.h"
#include "signature/InstructionDecoder.h"
#include "signature/LinkageNames.h"
#include "signature/SignatureFile.h"
#include "signature/WorkBudget.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What every way of repairing an entry works from: the two builds and their decoders
// (for the whole run), the entry's old place and the work budget that every way of
// repairing that entry draws on.
struct CRepairContext {
    CRepairContext(const CSignatureFile& oldBuild, const CSignatureFile& newBuild,
                   const CRepairOptions& repairOptions);

    // Whether the offset lies in code that is decoded.
    bool IsCode(const CSignatureFile& file, uint64_t offset) const;
    // Whether a function may start at the offset: the start of the code, a call target,
    // or after a return or jump and the padding (int3, nop) after it, if any.
    bool IsFunctionStart(const CSignatureFile& file, uint64_t offset) const;
    // Whether a function surely starts at the offset: the start of the code, the target of
    // a direct call, or after a return or jump and padding. Unlike a jump target, such a
    // place is the entry of a whole function, not a split-off part of one.
    bool IsEntryPoint(const CSignatureFile& file, uint64_t offset) const;
    // Whether a place after a call and padding starts a function: the call does not
    // return (a failed stack check, abort) and the padding aligns what follows, which is
    // not a loop.
    bool AlignedAfterCall(const CSignatureFile& file, uint64_t offset) const;
    // The instructions of the function from its entry at offset to its end (a return or
    // jump before padding or before the next entry point), up to limit of them; closed
    // tells whether the end was reached.
    std::vector<CCodeToken> FunctionAt(const CSignatureFile& file, uint64_t offset, size_t limit,
                                       bool& closed) const;
    // The code of the function at offset from its entry to its first return or jump (at
    // most FUNCTION_HEAD_LENGTH bytes, tight wildcards): what follows may belong to
    // whatever the linker placed next. None when it is too plain to tell
    // (FUNCTION_HEAD_FIXED), not unique in its own file, or the budget is spent.
    std::optional<CPattern> FunctionHead(const CSignatureFile& file, uint64_t offset,
                                         CWorkBudget& budget) const;
    // Where a place in the new build stands for the old place: itself, or, when the old
    // place starts a function and this one does not, the start of its function a few
    // instructions before; none when there is no such start.
    std::optional<uint64_t> AsOldKindOfPlace(uint64_t candidate) const;
    // The targets of the old build's direct calls (function entries), ascending; made
    // once per run.
    const std::vector<uint64_t>& OldCallTargets() const;
    // How many times the old build's code (its executable mappings) the new build's is: 1
    // for a point release, far more or less across a major update. 1 when either has none.
    double CodeGrowth() const;
    // The address slot of the PE import of that name in the new build, when its code
    // refers to one slot of that name; made once per run.
    std::optional<uint64_t> NewImportSlot(const std::string& name) const;
    // Starts the work on one entry at its old place, with a full budget.
    void SetOldPlace(uint64_t offset);
    // Turns to another old place for the same entry, on the budget left.
    void LookAt(uint64_t offset);

    const CSignatureFile& oldFile;
    const CSignatureFile& newFile;
    const CRepairOptions& options;
    double minScore; // the score of a place with options.minConfidence
    CWorkBudget budget;
    std::optional<CTokenDecoder> tokens; // when the builds are code
    std::optional<CInstructionDecoder> decoder;
    std::optional<CDataReferenceIndex> newReferences;
    uint64_t oldOffset = 0;
    bool oldIsCode = false;
    bool oldIsFunctionStart = false;
    CCodeContext oldContext;          // the code around the old place, when it is code
    bool followingReferences = false; // looking for a jump or call to the entry's place
    bool followCalls = true;          // whether the calls to a place may confirm it
    // When the old place is an entry point: its function, as far as it is followed.
    std::vector<CCodeToken> oldFunction;
    bool oldFunctionClosed = false;

    // The names of a build's linkage stubs (ELF), read at the first need; file is the old
    // build or the new one.
    const CLinkageNames& LinkageNames(const CSignatureFile& file) const;

private:
    mutable std::optional<std::vector<uint64_t>> m_oldCallTargets;
    mutable std::optional<double> m_codeGrowth;
    mutable std::optional<std::map<std::string, std::optional<uint64_t>>> m_newImportSlots;
    mutable std::optional<CLinkageNames> m_oldLinkage, m_newLinkage;
};

// How many instructions of a function are compared as a whole.
constexpr size_t FUNCTION_INSTRUCTIONS = 128;
// How much of a function's head is looked for elsewhere; fewer fixed bytes match by
// chance in a large build.
constexpr size_t FUNCTION_HEAD_INSTRUCTIONS = 32;
constexpr uint64_t FUNCTION_HEAD_LENGTH = 64;
constexpr size_t FUNCTION_HEAD_FIXED = 12;

// Fewer fixed bytes than this find places by chance.
constexpr size_t REPAIR_MIN_FIXED = 6;

size_t FixedBytes(const CPattern& pattern);
// How often the pattern matches in the file, counting to two (two also when the budget
// runs out); first is the first match.
unsigned CountMatches(const CSignatureFile& file, const CPattern& pattern, uint64_t& first,
                      CWorkBudget* budget);
std::optional<uint64_t> UniqueMatch(const CSignatureFile& file, const CPattern& pattern,
                                    CWorkBudget* budget);
// The instruction starts around a place in the old code, nearest first.
std::vector<uint64_t> InstructionStarts(const CRepairContext& context, uint64_t around,
                                        size_t count);
// The first length bytes of a code template as a pattern, its wildcards zero.
CPattern TemplatePrefix(const CCodeTemplate& code, size_t length);
// Where the old code from oldStart is in the new build: the shortest prefix of its
// template that is unique in the old build and also in the new one.
std::optional<uint64_t> FindCode(CRepairContext& context, uint64_t oldStart, WildcardLevel level,
                                 uint64_t maxLength);
