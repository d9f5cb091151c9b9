#include "signature/internal/RepairContext.h"

#include "signature/CallIndex.h"
#include "signature/MatchNarrowing.h"
#include "signature/internal/RepairEvidence.h"

#include <algorithm>
#include <cstdint>

CRepairContext::CRepairContext(const CSignatureFile& oldBuild, const CSignatureFile& newBuild,
                               const CRepairOptions& repairOptions)
    : oldFile(oldBuild), newFile(newBuild), options(repairOptions),
      minScore(ScoreForConfidence(repairOptions.minConfidence)),
      budget(CWorkBudget::ForFiles(oldBuild.size + newBuild.size)) {
    if (options.arch) {
        tokens.emplace(*options.arch);
        decoder.emplace(*options.arch);
        newReferences.emplace(newBuild, *options.arch);
    }
}

bool CRepairContext::IsCode(const CSignatureFile& file, uint64_t offset) const {
    uint64_t begin = 0, end = 0;
    return tokens && CodeRangeAt(file, offset, begin, end);
}

namespace {

// Instructions looked at before a place to tell how the code leads up to it.
constexpr size_t LOOK_BACK = 8;

// How the instructions before a place lead up to it: the padding right before it, and
// the code before that padding, if the look-back reaches any.
struct CLeadIn {
    bool reachesOffset = false; // no gap between the instructions and the place
    size_t padding = 0;
    bool reachesCode = false;
    bool codeEnds = false;  // that code ends its flow (a return or a jump)
    bool codeCalls = false; // that code is a call, which may not return
};

CLeadIn LeadInTo(const std::vector<CCodeToken>& before, uint64_t offset) {
    CLeadIn lead;
    uint64_t next = offset;
    for (auto it = before.rbegin(); it != before.rend(); ++it) {
        if (it->offset + it->length != next)
            return lead;
        if (!IsPadding(*it)) {
            lead.reachesOffset = lead.reachesCode = true;
            lead.codeEnds = EndsCodeFlow(*it);
            lead.codeCalls = IsCall(*it);
            return lead;
        }
        ++lead.padding;
        next = it->offset;
    }
    lead.reachesOffset = true;
    return lead;
}

} // namespace

bool CRepairContext::AlignedAfterCall(const CSignatureFile& file, uint64_t offset) const {
    constexpr uint64_t ALIGNMENT = 16;
    constexpr size_t LOOP_REACH = 64; // instructions
    if (offset % ALIGNMENT != 0)
        return false;
    // A loop is aligned after a call too: its head is where a jump from below comes back.
    for (const CCodeToken& token : tokens->Forward(file, offset, LOOP_REACH)) {
        const CDecodedInstruction instruction = decoder->Decode(
            file.data + token.offset, static_cast<size_t>(file.size - token.offset));
        const CInstructionField* field = instruction.RelativeField();
        const bool branches = instruction.decoded && field &&
                              field->kind == FieldKind::RelativeTarget && !IsCall(token);
        if (branches && token.offset + instruction.length + field->value == offset)
            return false;
        if (EndsCodeFlow(token) && !branches)
            return true; // a return: the code ended without coming back
    }
    return true;
}

bool CRepairContext::IsFunctionStart(const CSignatureFile& file, uint64_t offset) const {
    uint64_t begin = 0, end = 0;
    if (!tokens || !CodeRangeAt(file, offset, begin, end))
        return false;
    if (offset == begin)
        return true;
    const bool called = file.calls
                            ? !file.calls->CallsTo(offset, 1).empty()
                            : !ScanCallsTo(file.data, file.size, *file.image, offset, 1).empty();
    if (called)
        return true;
    // Padding that follows the end of the code before it; without padding, an end of
    // code and an aligned start. Padding after code that falls through aligns a loop,
    // and code after a return inside a function is seldom aligned.
    constexpr uint64_t ALIGNMENT = 16;
    const CLeadIn lead = LeadInTo(tokens->Backward(file, offset, LOOK_BACK), offset);
    if (!lead.reachesCode)
        return lead.reachesOffset && lead.padding > 0; // a long run of padding
    // Padding is the evidence that the old place starts a function after a call; in the
    // new build that function may be aligned already and need none.
    if (lead.codeCalls)
        return (lead.padding > 0 || &file != &oldFile) && AlignedAfterCall(file, offset);
    return lead.codeEnds && (lead.padding > 0 || offset % ALIGNMENT == 0);
}

bool CRepairContext::IsEntryPoint(const CSignatureFile& file, uint64_t offset) const {
    uint64_t begin = 0, end = 0;
    if (!tokens || !CodeRangeAt(file, offset, begin, end))
        return false;
    if (offset == begin)
        return true;
    // Jumps reach split-off parts of functions too; only a call names a function.
    constexpr size_t MAX_SOURCES = 64;
    const std::vector<uint64_t> sources =
        file.calls ? file.calls->CallsTo(offset, MAX_SOURCES)
                   : ScanCallsTo(file.data, file.size, *file.image, offset, MAX_SOURCES);
    for (uint64_t source : sources) {
        if (file.data[source] == 0xE8)
            return true;
    }
    // Code that ends and pads up to the place (or padding all the way back).
    const CLeadIn lead = LeadInTo(tokens->Backward(file, offset, LOOK_BACK), offset);
    if (!lead.reachesOffset || lead.padding == 0)
        return false;
    return lead.codeEnds || !lead.reachesCode || (lead.codeCalls && AlignedAfterCall(file, offset));
}

std::vector<CCodeToken> CRepairContext::FunctionAt(const CSignatureFile& file, uint64_t offset,
                                                   size_t limit, bool& closed) const {
    closed = false;
    std::vector<CCodeToken> code = tokens->Forward(file, offset, limit + 1);
    for (size_t k = 0; k < code.size(); ++k) {
        if (!EndsCodeFlow(code[k]))
            continue;
        if (k + 1 == code.size() || IsPadding(code[k + 1]) ||
            IsEntryPoint(file, code[k + 1].offset)) {
            closed = k < limit;
            code.resize(std::min(k + 1, limit));
            return code;
        }
    }
    if (code.size() > limit)
        code.resize(limit);
    return code;
}

const std::vector<uint64_t>& CRepairContext::OldCallTargets() const {
    if (!m_oldCallTargets)
        m_oldCallTargets.emplace(oldFile.calls ? oldFile.calls->CallTargets(SIZE_MAX)
                                               : std::vector<uint64_t>());
    return *m_oldCallTargets;
}

double CRepairContext::CodeGrowth() const {
    if (m_codeGrowth)
        return *m_codeGrowth;
    auto codeBytes = [](const CSignatureFile& file) {
        uint64_t bytes = 0;
        if (file.image && file.image->IsMapped())
            for (const CImageSection& mapping : file.image->Mappings())
                bytes += mapping.executable ? mapping.fileSize : 0;
        return bytes;
    };
    const uint64_t oldBytes = codeBytes(oldFile), newBytes = codeBytes(newFile);
    m_codeGrowth = oldBytes && newBytes ? static_cast<double>(newBytes) / oldBytes : 1.0;
    return *m_codeGrowth;
}

std::optional<uint64_t> CRepairContext::NewImportSlot(const std::string& name) const {
    if (!m_newImportSlots) {
        m_newImportSlots.emplace();
        if (newReferences)
            for (uint64_t target : newReferences->Targets()) {
                const std::optional<std::string> import = ImportNameAt(newFile, target);
                if (!import)
                    continue;
                // Two slots of one name tell neither.
                auto [it, added] = m_newImportSlots->emplace(*import, target);
                if (!added)
                    it->second.reset();
            }
    }
    const auto found = m_newImportSlots->find(name);
    return found == m_newImportSlots->end() ? std::nullopt : found->second;
}

const CLinkageNames& CRepairContext::LinkageNames(const CSignatureFile& file) const {
    std::optional<CLinkageNames>& names = &file == &oldFile ? m_oldLinkage : m_newLinkage;
    if (!names)
        names.emplace(file);
    return *names;
}

std::optional<CPattern> CRepairContext::FunctionHead(const CSignatureFile& file, uint64_t offset,
                                                     CWorkBudget& budget) const {
    uint64_t length = 0;
    for (const CCodeToken& token : tokens->Forward(file, offset, FUNCTION_HEAD_INSTRUCTIONS)) {
        if (length + token.length > FUNCTION_HEAD_LENGTH)
            break;
        length += token.length;
        if (EndsCodeFlow(token))
            break;
    }
    if (!budget.Spend(length))
        return std::nullopt;
    const CCodeTemplate code = BuildCodeTemplate(file.data, file.size, offset, length, &*decoder,
                                                 *file.image, WildcardLevel::Tight);
    CPattern head{code.bytes, code.mask};
    uint64_t first = 0;
    if (FixedBytes(head) < FUNCTION_HEAD_FIXED ||
        CMatchNarrowing(file, &budget).CountToTwo(head.bytes, head.mask, head.Length(), first) != 1)
        return std::nullopt;
    return head;
}

std::optional<uint64_t> CRepairContext::AsOldKindOfPlace(uint64_t candidate) const {
    if (!oldIsFunctionStart || IsFunctionStart(newFile, candidate))
        return candidate;
    constexpr size_t LOOK_BACK = 4; // instructions
    std::vector<CCodeToken> before = tokens->Backward(newFile, candidate, LOOK_BACK);
    for (auto it = before.rbegin(); it != before.rend(); ++it) {
        if (IsFunctionStart(newFile, it->offset))
            return it->offset;
    }
    return std::nullopt;
}

void CRepairContext::SetOldPlace(uint64_t offset) {
    LookAt(offset);
    budget = CWorkBudget::ForFiles(oldFile.size + newFile.size);
}

void CRepairContext::LookAt(uint64_t offset) {
    oldOffset = offset;
    oldIsCode = IsCode(oldFile, offset);
    oldIsFunctionStart = oldIsCode && IsFunctionStart(oldFile, offset);
    oldContext = oldIsCode ? ContextAt(*tokens, oldFile, offset) : CCodeContext{};
    oldFunction.clear();
    oldFunctionClosed = false;
    if (oldIsFunctionStart && IsEntryPoint(oldFile, offset))
        oldFunction = FunctionAt(oldFile, offset, FUNCTION_INSTRUCTIONS, oldFunctionClosed);
}

size_t FixedBytes(const CPattern& pattern) {
    return static_cast<size_t>(std::count(pattern.mask.begin(), pattern.mask.end(), 1));
}

unsigned CountMatches(const CSignatureFile& file, const CPattern& pattern, uint64_t& first,
                      CWorkBudget* budget) {
    return CMatchNarrowing(file, budget)
        .CountToTwo(pattern.bytes, pattern.mask, pattern.Length(), first);
}

std::optional<uint64_t> UniqueMatch(const CSignatureFile& file, const CPattern& pattern,
                                    CWorkBudget* budget) {
    uint64_t first = 0;
    if (CountMatches(file, pattern, first, budget) != 1)
        return std::nullopt;
    return first;
}

std::vector<uint64_t> InstructionStarts(const CRepairContext& context, uint64_t around,
                                        size_t count) {
    std::vector<uint64_t> starts;
    std::vector<CCodeToken> before = context.tokens->Backward(context.oldFile, around, count);
    std::vector<CCodeToken> after = context.tokens->Forward(context.oldFile, around, count + 1);
    for (size_t k = 0; k < count; ++k) {
        if (k + 1 < after.size())
            starts.push_back(after[k + 1].offset);
        if (k < before.size())
            starts.push_back(before[before.size() - 1 - k].offset);
    }
    return starts;
}

CPattern TemplatePrefix(const CCodeTemplate& code, size_t length) {
    CPattern pattern;
    pattern.bytes.assign(code.bytes.begin(), code.bytes.begin() + length);
    pattern.mask.assign(code.mask.begin(), code.mask.begin() + length);
    for (size_t k = 0; k < length; ++k) {
        if (!pattern.mask[k])
            pattern.bytes[k] = 0;
    }
    return pattern;
}

std::optional<uint64_t> FindCode(CRepairContext& context, uint64_t oldStart, WildcardLevel level,
                                 uint64_t maxLength) {
    CWorkBudget* budget = &context.budget;
    if (!budget->Spend(maxLength))
        return std::nullopt;
    const CSignatureFile& oldFile = context.oldFile;
    CCodeTemplate code = BuildCodeTemplate(oldFile.data, oldFile.size, oldStart, maxLength,
                                           &*context.decoder, *oldFile.image, level);
    // Every prefix matches wherever the whole template does: when that is more than
    // once, no prefix is unique.
    CMatchNarrowing narrowing(oldFile, budget);
    if (code.ends.empty() || narrowing.MoreThanOnce(code.bytes, code.mask, code.ends.back()))
        return std::nullopt;
    for (unsigned end : code.ends) {
        CPattern pattern = TemplatePrefix(code, end);
        if (FixedBytes(pattern) < REPAIR_MIN_FIXED + 2)
            continue;
        uint64_t count = narrowing.Narrow(code.bytes, code.mask, end);
        if (count == CMatchNarrowing::UNKNOWN) {
            uint64_t first = 0;
            count = CountMatches(oldFile, pattern, first, budget);
        }
        if (count == 0)
            return std::nullopt;
        if (count > 1)
            continue;
        return UniqueMatch(context.newFile, pattern, budget);
    }
    return std::nullopt;
}
