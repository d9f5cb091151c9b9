#include "platform/InputLimits.h"
#include "signature/CallIndex.h"
#include "signature/internal/RepairEvidence.h"
#include "signature/internal/RepairStrategies.h"

#include <algorithm>
#include <map>

namespace {

// The target of a rel32 call or jump at offset.
int64_t RelativeTarget(const unsigned char* data, uint64_t offset) {
    const int32_t rel =
        static_cast<int32_t>(data[offset + 1] | data[offset + 2] << 8 | data[offset + 3] << 16 |
                             static_cast<uint32_t>(data[offset + 4]) << 24);
    return static_cast<int64_t>(offset) + 5 + rel;
}

} // namespace

// The data the old code around the place uses, found again in the new build, and the
// instructions there that use it.
void TryDataAnchors(CRepairContext& context, std::vector<CSeed>& seeds) {
    const CSignatureFile& oldFile = context.oldFile;
    const uint64_t place = context.oldOffset;
    std::vector<CCodeToken> around = context.tokens->Range(
        oldFile, place - std::min(place, REPAIR_ANCHOR_REACH), place + REPAIR_ANCHOR_REACH, place);
    std::map<uint64_t, bool> seen;
    for (const CCodeToken& token : around) {
        if (context.budget.IsSpent())
            return;
        CDecodedInstruction instruction = context.decoder->Decode(
            oldFile.data + token.offset, static_cast<size_t>(oldFile.size - token.offset));
        std::optional<uint64_t> target = ReferencedOffset(oldFile, instruction, token.offset);
        if (!target || seen[*target])
            continue;
        seen[*target] = true;
        // A string up to its end, or else the bytes of a table.
        uint64_t length = 0;
        while (*target + length < oldFile.size && length < 64 &&
               oldFile.data[*target + length] >= 0x20 && oldFile.data[*target + length] < 0x7F)
            ++length;
        length = length >= 4 ? length + 1 : 32;
        length = std::min(length, oldFile.size - *target);
        CPattern data;
        data.bytes.assign(oldFile.data + *target, oldFile.data + *target + length);
        data.mask.assign(length, 1);
        uint64_t first = 0;
        if (CountMatches(oldFile, data, first, &context.budget) != 1)
            continue;
        std::optional<uint64_t> newTarget = UniqueMatch(context.newFile, data, &context.budget);
        if (!newTarget)
            continue;
        for (uint64_t user : context.newReferences->ReferencesTo(*newTarget, REPAIR_MAX_REFERENCES))
            seeds.push_back({token.offset, user, RepairMethod::DataAnchor});
    }
}

namespace {

// Whether two instructions are the same but for the memory operand's displacement or
// address (the slot each goes through).
bool SameBesideAddress(const unsigned char* a, const CDecodedInstruction& first,
                       const unsigned char* b, const CDecodedInstruction& second) {
    if (!first.decoded || !second.decoded || first.length != second.length ||
        first.mnemonic != second.mnemonic)
        return false;
    for (unsigned k = 0; k < first.length; ++k) {
        const bool address = std::any_of(
            first.fields.begin(), first.fields.end(), [k](const CInstructionField& field) {
                return (field.kind == FieldKind::RipDisplacement ||
                        field.kind == FieldKind::Displacement) &&
                       k >= field.offset && k < field.offset + field.size;
            });
        if (!address && a[k] != b[k])
            return false;
    }
    return true;
}

} // namespace

void TryImport(CRepairContext& context, CRepairScorer& scorer) {
    const CSignatureFile& oldFile = context.oldFile;
    const CSignatureFile& newFile = context.newFile;
    const uint64_t place = context.oldOffset;
    if (!context.newReferences || oldFile.image->Format() != ImageFormat::Pe ||
        newFile.image->Format() != ImageFormat::Pe)
        return;
    const CDecodedInstruction first =
        context.decoder->Decode(oldFile.data + place, static_cast<size_t>(oldFile.size - place));
    const std::optional<uint64_t> slot =
        first.decoded ? ReferencedOffset(oldFile, first, place) : std::nullopt;
    const std::optional<std::string> import = slot ? ImportNameAt(oldFile, *slot) : std::nullopt;
    const std::optional<uint64_t> newSlot = import ? context.NewImportSlot(*import) : std::nullopt;
    if (!newSlot)
        return;
    std::optional<uint64_t> named;
    for (uint64_t user : context.newReferences->ReferencesTo(*newSlot, REPAIR_MAX_REFERENCES)) {
        const CDecodedInstruction there =
            context.decoder->Decode(newFile.data + user, static_cast<size_t>(newFile.size - user));
        if (!SameBesideAddress(oldFile.data + place, first, newFile.data + user, there))
            continue;
        // Two that go through the slot alike name neither.
        if (named)
            return;
        named = user;
    }
    if (named)
        scorer.AddNamedByImport(*named);
}

// The calls to the old place, found again in the new build, give its new place; the
// functions the old code calls, found again, give the calls to them.
void TryCalls(CRepairContext& context, CRepairScorer& scorer, std::vector<CSeed>& seeds) {
    const CSignatureFile& oldFile = context.oldFile;
    const CSignatureFile& newFile = context.newFile;
    const uint64_t place = context.oldOffset;
    for (uint64_t call :
         ScanCallsTo(oldFile.data, oldFile.size, *oldFile.image, place, REPAIR_MAX_REFERENCES)) {
        std::optional<uint64_t> at;
        for (uint64_t start : InstructionStarts(context, call, 3)) {
            if (start >= call)
                continue;
            if (std::optional<uint64_t> found =
                    FindCode(context, start, WildcardLevel::Loose, 64)) {
                at = *found + (call - start);
                break;
            }
        }
        if (!at || *at + 5 > newFile.size ||
            (newFile.data[*at] != 0xE8 && newFile.data[*at] != 0xE9))
            continue;
        const int64_t target = RelativeTarget(newFile.data, *at);
        if (target >= 0)
            scorer.Add(static_cast<uint64_t>(target), RepairMethod::CallTarget, true);
    }
    std::vector<CCodeToken> around = context.tokens->Range(
        oldFile, place - std::min(place, REPAIR_ALIGN_REACH), place + REPAIR_ALIGN_REACH, place);
    for (const CCodeToken& token : around) {
        if (context.budget.IsSpent())
            return;
        if (token.length != 5 || oldFile.data[token.offset] != 0xE8)
            continue;
        const int64_t callee = RelativeTarget(oldFile.data, token.offset);
        if (callee < 0 || !context.IsCode(oldFile, static_cast<uint64_t>(callee)))
            continue;
        std::optional<uint64_t> newCallee =
            FindCode(context, static_cast<uint64_t>(callee), WildcardLevel::Loose, 64);
        if (!newCallee)
            continue;
        std::vector<uint64_t> calls =
            newFile.calls ? newFile.calls->CallsTo(*newCallee, REPAIR_MAX_REFERENCES + 1)
                          : ScanCallsTo(newFile.data, newFile.size, *newFile.image, *newCallee,
                                        REPAIR_MAX_REFERENCES + 1);
        if (calls.size() > REPAIR_MAX_REFERENCES)
            continue;
        for (uint64_t call : calls)
            seeds.push_back({token.offset, call, RepairMethod::CallTarget});
    }
}

namespace {

// The places the jumps in the new code around a place reach: the parts split off from
// the function there, among others.
std::vector<uint64_t> JumpTargetsAround(const CRepairContext& context, uint64_t at) {
    const CSignatureFile& newFile = context.newFile;
    std::vector<uint64_t> targets;
    for (const CCodeToken& token : context.tokens->Range(
             newFile, at - std::min(at, REPAIR_ANCHOR_REACH), at + REPAIR_ANCHOR_REACH, at)) {
        if (newFile.data[token.offset] == 0xE8)
            continue;
        const CDecodedInstruction instruction = context.decoder->Decode(
            newFile.data + token.offset, static_cast<size_t>(newFile.size - token.offset));
        const CInstructionField* field = instruction.RelativeField();
        if (!instruction.decoded || !field || field->kind != FieldKind::RelativeTarget)
            continue;
        const uint64_t target = token.offset + instruction.length + field->value;
        if (target < newFile.size)
            targets.push_back(target);
    }
    return targets;
}

// Where a call or jump to the old place stands in the new build, found again with the
// ways by code, and how surely; the context looks at the old place again afterwards.
std::optional<uint64_t> FindSourceAgain(CRepairContext& context, uint64_t source, uint64_t place,
                                        double& confidence) {
    context.LookAt(source);
    CRepairScorer sourceScorer(context);
    FindByCode(context, sourceScorer);
    RepairMethod method = RepairMethod::None;
    const std::optional<uint64_t> at = sourceScorer.Best(confidence, method);
    context.LookAt(place);
    return at;
}

} // namespace

// The jumps to the old place, each found again with the ways by code; the jump there
// gives the new place. Only for a place no call reaches: a function's entry is named by
// its own code.
void TryJumpSources(CRepairContext& context, CRepairScorer& scorer) {
    const CSignatureFile& oldFile = context.oldFile;
    const CSignatureFile& newFile = context.newFile;
    const uint64_t place = context.oldOffset;
    if (context.followingReferences || context.IsEntryPoint(oldFile, place) ||
        !context.budget.Spend(oldFile.size))
        return;
    // A jump found much less surely than an entry must be does not name its target.
    const double sure =
        std::max(context.minScore, DEFAULT_MIN_SCORE) - CRepairScorer::JUMP_SITE_MARGIN;
    const std::vector<uint64_t> jumps =
        ScanJumpsTo(oldFile.data, oldFile.size, *oldFile.image, place, REPAIR_MAX_JUMPS);
    context.followingReferences = true;
    for (uint64_t jump : jumps) {
        double confidence = 0;
        const std::optional<uint64_t> at = FindSourceAgain(context, jump, place, confidence);
        if (!at || newFile.data[*at] == 0xE8)
            continue;
        const CDecodedInstruction instruction =
            context.decoder->Decode(newFile.data + *at, static_cast<size_t>(newFile.size - *at));
        const CInstructionField* field = instruction.RelativeField();
        if (!instruction.decoded || !field || field->kind != FieldKind::RelativeTarget)
            continue;
        const uint64_t target = *at + instruction.length + field->value;
        if (target >= newFile.size)
            continue;
        if (confidence < sure) {
            scorer.Add(target, RepairMethod::CallTarget, false);
            continue;
        }
        scorer.AddThroughJump(target);
        scorer.SetJumpingCodeTargets(JumpTargetsAround(context, *at));
    }
    context.followingReferences = false;
}

// The calls to the old place, each found again with the ways by code; the call there
// confirms the place it reaches when that place is as alike as any.
void TryCallSources(CRepairContext& context, CRepairScorer& scorer) {
    const CSignatureFile& oldFile = context.oldFile;
    const CSignatureFile& newFile = context.newFile;
    const uint64_t place = context.oldOffset;
    if (context.followingReferences || !context.followCalls)
        return;
    // The index holds jumps (E9) too: only a call names a function.
    std::vector<uint64_t> calls = oldFile.calls
                                      ? oldFile.calls->CallsTo(place, REPAIR_MAX_CALL_REFERENCES)
                                      : ScanCallsTo(oldFile.data, oldFile.size, *oldFile.image,
                                                    place, REPAIR_MAX_CALL_REFERENCES);
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [&](uint64_t call) { return oldFile.data[call] != 0xE8; }),
                calls.end());
    if (calls.size() > REPAIR_MAX_CALLS)
        calls.resize(REPAIR_MAX_CALLS);
    // Only a place a call can confirm is worth finding the calls again, and only one
    // that some call in the new build reaches; or a place that calls agree on.
    const std::vector<uint64_t> confirmable = scorer.Confirmable();
    const bool confirming =
        std::any_of(confirmable.begin(), confirmable.end(), [&](uint64_t candidate) {
            const std::vector<uint64_t> sources =
                newFile.calls ? newFile.calls->CallsTo(candidate, REPAIR_MAX_REFERENCES)
                              : ScanCallsTo(newFile.data, newFile.size, *newFile.image, candidate,
                                            REPAIR_MAX_REFERENCES);
            return std::any_of(sources.begin(), sources.end(),
                               [&](uint64_t source) { return newFile.data[source] == 0xE8; });
        });
    // A call found less surely than an entry must be names nothing.
    const double sure = std::max(context.minScore, DEFAULT_MIN_SCORE);
    std::vector<std::pair<uint64_t, double>> named;
    bool agree = true;
    context.followingReferences = true;
    for (size_t k = 0; k < calls.size() && agree; ++k) {
        if (!confirming && named.size() + (calls.size() - k) < CRepairScorer::CALLS_THAT_NAME)
            break;
        double confidence = 0;
        const std::optional<uint64_t> at = FindSourceAgain(context, calls[k], place, confidence);
        if (!at || confidence < sure || *at + 5 > newFile.size || newFile.data[*at] != 0xE8)
            continue;
        const int64_t target = RelativeTarget(newFile.data, *at);
        if (target < 0 || static_cast<uint64_t>(target) >= newFile.size)
            continue;
        agree = named.empty() || named.front().first == static_cast<uint64_t>(target);
        named.emplace_back(static_cast<uint64_t>(target), confidence);
    }
    context.followingReferences = false;
    if (agree)
        scorer.ConfirmByCalls(named);
}
