#include "signature/internal/ProgramLikeness.h"

#include "platform/InputLimits.h"
#include "signature/CallIndex.h"
#include "signature/MatchNarrowing.h"
#include "signature/internal/RepairEvidence.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// How many instructions from a point of the code are looked through for a function entry.
constexpr size_t LIKENESS_SWEEP = 256;

// Whether the function at target in one build, from its entry to its first return or
// jump, is found in the other; none when it tells nothing (too short, or not unique in
// its own build).
std::optional<bool> FoundAgain(const CRepairContext& context, const CSignatureFile& from,
                               const CSignatureFile& in, uint64_t target, CWorkBudget& budget) {
    const std::optional<CPattern> head = context.FunctionHead(from, target, budget);
    if (!head)
        return std::nullopt;
    uint64_t first = 0;
    return CMatchNarrowing(in, &budget).CountToTwo(head->bytes, head->mask, head->Length(), first) >
           0;
}

// How many of the strings, each counted once, the file holds (with their NUL); false when
// the budget ran out.
bool MeasureStrings(const CSignatureFile& in, std::vector<std::string> texts, CWorkBudget& budget,
                    CCodeShare& strings) {
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    for (const std::string& text : texts) {
        std::vector<unsigned char> bytes(text.begin(), text.end());
        bytes.push_back(0);
        const std::vector<unsigned char> mask(bytes.size(), 1);
        uint64_t first = 0;
        const unsigned count =
            CMatchNarrowing(in, &budget).CountToTwo(bytes, mask, bytes.size(), first);
        if (budget.IsSpent())
            return false;
        ++strings.sampled;
        strings.found += count > 0;
    }
    return true;
}

// Up to limit function entries spread evenly over the file's code: at each of limit points,
// the first place after a return or jump and padding. A library calls its own exported
// functions through its procedure linkage table, so their entries are no call's target.
std::vector<uint64_t> EntriesAfterPadding(const CRepairContext& context, const CSignatureFile& file,
                                          size_t limit) {
    uint64_t codeBytes = 0;
    for (const CImageSection& mapping : file.image->Mappings())
        codeBytes += mapping.executable ? mapping.fileSize : 0;
    std::vector<uint64_t> entries;
    if (codeBytes == 0 || limit == 0)
        return entries;
    const uint64_t step = std::max<uint64_t>(codeBytes / limit, 1);
    uint64_t passed = 0; // code bytes of the mappings before this one
    for (const CImageSection& mapping : file.image->Mappings()) {
        if (!mapping.executable)
            continue;
        const uint64_t first = (step - passed % step) % step;
        for (uint64_t into = first; into < mapping.fileSize && entries.size() < limit;
             into += step) {
            bool ended = false;
            size_t padding = 0;
            // Decoding falls into step with the true boundaries within a few instructions.
            for (const CCodeToken& token :
                 context.tokens->Forward(file, mapping.fileOffset + into, LIKENESS_SWEEP)) {
                if (IsPadding(token)) {
                    padding += ended;
                    continue;
                }
                if (ended && padding > 0) {
                    entries.push_back(token.offset);
                    break;
                }
                ended = EndsCodeFlow(token);
                padding = 0;
            }
        }
        passed += mapping.fileSize;
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

// The share of the functions called in from that in holds, and of the strings that those
// and the entries spread over its code refer to; false when the budget ran out. The code is
// sampled from called functions alone: the start-up code that every program of a compiler
// holds byte for byte is reached through pointers, not calls, and refers to no message.
bool MeasureShare(const CRepairContext& context, const CSignatureFile& from,
                  const CSignatureFile& in, CWorkBudget& budget, CCodeShare& share,
                  CCodeShare& strings) {
    std::optional<CCallIndex> ownCalls;
    const CCallIndex* calls = from.calls;
    if (!calls)
        calls = &ownCalls.emplace(from.data, from.size, *from.image);
    // Spread over the whole code: the order of the targets is the order of the code.
    const std::vector<uint64_t> targets = calls->CallTargets(REPAIR_LIKENESS_SAMPLES);
    for (uint64_t target : targets) {
        const std::optional<bool> found = FoundAgain(context, from, in, target, budget);
        if (budget.IsSpent())
            return false;
        if (!found)
            continue;
        ++share.sampled;
        share.found += *found;
    }
    std::vector<uint64_t> referring = EntriesAfterPadding(context, from, REPAIR_LIKENESS_SAMPLES);
    referring.insert(referring.end(), targets.begin(), targets.end());
    std::vector<std::string> texts;
    for (uint64_t entry : referring) {
        for (std::string& text : StringsFrom(context, from, entry)) {
            if (text.size() >= CProgramLikeness::LEAST_STRING_BYTES && text[0] != IMPORT_MARK)
                texts.push_back(std::move(text));
        }
    }
    return MeasureStrings(in, std::move(texts), budget, strings);
}

} // namespace

bool CProgramLikeness::Unrelated() const {
    // A side with few functions or strings tells nothing either way.
    bool decided = false;
    for (const CCodeShare* share : {&oldInNew, &newInOld}) {
        if (share->sampled < LEAST_SAMPLES)
            continue;
        if (share->Shared() >= LEAST_SHARED)
            return false;
        decided = true;
    }
    for (const CCodeShare* share : {&stringsOldInNew, &stringsNewInOld}) {
        if (share->found >= LEAST_STRINGS_FOUND && share->Shared() >= LEAST_SHARED_STRINGS)
            return false;
    }
    return measured && decided;
}

CProgramLikeness MeasureProgramLikeness(const CRepairContext& context) {
    CProgramLikeness likeness;
    const CSignatureFile& oldFile = context.oldFile;
    const CSignatureFile& newFile = context.newFile;
    if (!context.tokens || !oldFile.image->IsMapped() || !newFile.image->IsMapped())
        return likeness;
    CWorkBudget budget = CWorkBudget::ForFiles(oldFile.size + newFile.size);
    likeness.measured = MeasureShare(context, oldFile, newFile, budget, likeness.oldInNew,
                                     likeness.stringsOldInNew) &&
                        MeasureShare(context, newFile, oldFile, budget, likeness.newInOld,
                                     likeness.stringsNewInOld);
    return likeness;
}
