#include "signature/DefinitionRepair.h"

#include "scan/Pattern.h"
#include "signature/CallIndex.h"
#include "signature/CodeTemplate.h"
#include "signature/DataReferences.h"
#include "signature/InstructionAlignment.h"
#include "signature/MatchNarrowing.h"
#include "signature/PatternText.h"
#include "signature/SignatureMaker.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>

namespace {

// Fewer fixed bytes than this find places by chance.
constexpr size_t MIN_FIXED = 6;
// How far around the old place anchors are looked for, and instructions aligned.
constexpr uint64_t ANCHOR_REACH = 1024;
constexpr uint64_t ALIGN_REACH = 384;
constexpr uint64_t ALIGN_SLACK = 512;
constexpr size_t SHIFT_INSTRUCTIONS = 8;
constexpr size_t MAX_REFERENCES = 8;
constexpr size_t MAX_SEEDS = 48;
// A candidate this good ends the search before the costlier methods.
constexpr double SURE = 0.9;
// Within this score of the best, another place makes the best one doubtful.
constexpr double RIVAL_MARGIN = 0.2;

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

size_t FixedBytes(const CPattern& pattern) {
    return static_cast<size_t>(std::count(pattern.mask.begin(), pattern.mask.end(), 1));
}

// How often the pattern matches in the file, counting to two.
unsigned CountMatches(const CSignatureFile& file, const CPattern& pattern, uint64_t& first) {
    if (pattern.Length() == 0 || pattern.Length() > file.size)
        return 0;
    CMatchNarrowing narrowing(file);
    const uint64_t count = narrowing.Narrow(pattern.bytes, pattern.mask, pattern.Length());
    if (count != CMatchNarrowing::UNKNOWN) {
        if (count > 0)
            first = narrowing.Candidates().front();
        return static_cast<unsigned>(std::min<uint64_t>(count, 2));
    }
    if (!FindPattern(file.data, file.size, pattern, 0, true, first))
        return 0;
    uint64_t second = 0;
    if (first + pattern.Length() >= file.size)
        return 1;
    return FindPattern(file.data, file.size, pattern, first + 1, true, second) ? 2 : 1;
}

std::optional<uint64_t> UniqueMatch(const CSignatureFile& file, const CPattern& pattern) {
    uint64_t first = 0;
    if (CountMatches(file, pattern, first) != 1)
        return std::nullopt;
    return first;
}

CPattern Slice(const CPattern& pattern, size_t from, size_t to) {
    CPattern part;
    part.bytes.assign(pattern.bytes.begin() + from, pattern.bytes.begin() + to);
    part.mask.assign(pattern.mask.begin() + from, pattern.mask.begin() + to);
    return part;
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

// The share of equal bytes around two places, for files that are not decoded.
double ByteSimilarity(const CSignatureFile& a, uint64_t p, const CSignatureFile& b, uint64_t q) {
    constexpr uint64_t REACH = 32;
    unsigned same = 0, total = 0;
    for (uint64_t k = 0; k < 2 * REACH; ++k) {
        const int64_t d = static_cast<int64_t>(k) - static_cast<int64_t>(REACH);
        const int64_t x = static_cast<int64_t>(p) + d, y = static_cast<int64_t>(q) + d;
        if (x < 0 || y < 0 || static_cast<uint64_t>(x) >= a.size ||
            static_cast<uint64_t>(y) >= b.size)
            continue;
        ++total;
        same += a.data[x] == b.data[y];
    }
    return total ? static_cast<double>(same) / total : 0;
}

struct CSeed {
    uint64_t oldAnchor = 0; // an instruction of the old code
    uint64_t newAnchor = 0; // the instruction of the new code it corresponds to
    RepairMethod method = RepairMethod::Alignment;
};

struct CScored {
    double score = 0;
    RepairMethod method = RepairMethod::None;
};

class CRepairer {
public:
    CRepairer(const CSignatureFile& oldFile, const CSignatureFile& newFile,
              const CRepairOptions& options)
        : m_old(oldFile), m_new(newFile), m_options(options) {
        if (options.arch) {
            m_tokens.emplace(*options.arch);
            m_decoder.emplace(*options.arch);
            m_newReferences.emplace(newFile, *options.arch);
        }
    }

    CRepairResult Repair(const CRepairRequest& request);

private:
    bool IsCode(const CSignatureFile& file, uint64_t offset) const {
        uint64_t begin = 0, end = 0;
        return m_tokens && CodeRangeAt(file, offset, begin, end);
    }

    double Similarity(uint64_t candidate) {
        if (!m_oldIsCode || !IsCode(m_new, candidate))
            return ByteSimilarity(m_old, m_oldOffset, m_new, candidate);
        return ContextSimilarity(m_oldContext, ContextAt(*m_tokens, m_new, candidate));
    }

    // Pattern evidence (a unique match) counts on top of the likeness of the code.
    void Add(uint64_t candidate, RepairMethod method, bool exact) {
        if (candidate >= m_new.size)
            return;
        auto found = m_candidates.find(candidate);
        if (found != m_candidates.end()) {
            if (method < found->second.method)
                found->second.method = method;
            return;
        }
        const double similarity = Similarity(candidate);
        m_candidates[candidate] = {exact ? 0.3 + 0.7 * similarity : similarity, method};
    }

    // The best place and its confidence: its score, less when another place comes close.
    std::optional<uint64_t> Best(double& confidence, RepairMethod& method) const {
        std::optional<uint64_t> best;
        double top = -1, rival = 0;
        for (const auto& [offset, scored] : m_candidates) {
            if (scored.score > top) {
                rival = std::max(rival, top);
                top = scored.score;
                best = offset;
                method = scored.method;
            } else {
                rival = std::max(rival, scored.score);
            }
        }
        if (!best)
            return best;
        const double margin = top - rival;
        confidence = top * std::min(1.0, 0.5 + 0.5 * margin / RIVAL_MARGIN);
        return best;
    }

    bool Sure() const {
        double confidence = 0;
        RepairMethod method = RepairMethod::None;
        return Best(confidence, method) && confidence >= SURE;
    }

    std::vector<uint64_t> InstructionStarts(uint64_t around, size_t count) const;
    std::optional<uint64_t> FindCode(uint64_t oldStart, WildcardLevel level,
                                     uint64_t maxLength) const;
    void TryShortened(const CPattern& pattern);
    void TryShifted();
    void TryDataAnchors(std::vector<CSeed>& seeds);
    void TryCalls(std::vector<CSeed>& seeds);
    void TryNeighbours(std::vector<CSeed>& seeds);
    void Align(const CSeed& seed, bool exact);
    void MakePattern(const CRepairRequest& request, uint64_t at, CRepairResult& result) const;

    const CSignatureFile& m_old;
    const CSignatureFile& m_new;
    const CRepairOptions& m_options;
    std::optional<CTokenDecoder> m_tokens;
    std::optional<CInstructionDecoder> m_decoder;
    std::optional<CDataReferenceIndex> m_newReferences;
    // Of the entry being repaired:
    uint64_t m_oldOffset = 0;
    bool m_oldIsCode = false;
    CCodeContext m_oldContext;
    std::map<uint64_t, CScored> m_candidates;
};

// The instruction starts around a place in the old code, nearest first.
std::vector<uint64_t> CRepairer::InstructionStarts(uint64_t around, size_t count) const {
    std::vector<uint64_t> starts;
    std::vector<CCodeToken> before = m_tokens->Backward(m_old, around, count);
    std::vector<CCodeToken> after = m_tokens->Forward(m_old, around, count + 1);
    for (size_t k = 0; k < count; ++k) {
        if (k + 1 < after.size())
            starts.push_back(after[k + 1].offset);
        if (k < before.size())
            starts.push_back(before[before.size() - 1 - k].offset);
    }
    return starts;
}

// Where the old code from oldStart is in the new build: the shortest prefix of its
// template that is unique in the old build and also in the new one.
std::optional<uint64_t> CRepairer::FindCode(uint64_t oldStart, WildcardLevel level,
                                            uint64_t maxLength) const {
    CCodeTemplate code = BuildCodeTemplate(m_old.data, m_old.size, oldStart, maxLength, &*m_decoder,
                                           *m_old.image, level);
    for (unsigned end : code.ends) {
        CPattern pattern = TemplatePrefix(code, end);
        if (FixedBytes(pattern) < MIN_FIXED + 2)
            continue;
        uint64_t first = 0;
        const unsigned inOld = CountMatches(m_old, pattern, first);
        if (inOld == 0)
            return std::nullopt;
        if (inOld > 1)
            continue;
        return UniqueMatch(m_new, pattern);
    }
    return std::nullopt;
}

// Parts of the old pattern, the longest first, that still identify the old place.
void CRepairer::TryShortened(const CPattern& pattern) {
    const size_t n = pattern.Length();
    unsigned found = 0;
    for (size_t length = n - 1; length >= MIN_FIXED && found < 2; --length) {
        for (size_t from = 0; from + length <= n && found < 2; ++from) {
            CPattern part = Slice(pattern, from, from + length);
            if (FixedBytes(part) < MIN_FIXED || !part.mask.front() || !part.mask.back())
                continue;
            uint64_t first = 0;
            if (CountMatches(m_old, part, first) != 1 || first != m_oldOffset + from)
                continue;
            if (std::optional<uint64_t> at = UniqueMatch(m_new, part); at && *at >= from) {
                Add(*at - from, RepairMethod::Shortened, true);
                ++found;
            }
        }
    }
}

// The old code from the place, and from instructions near it, with fewer or more
// wildcards. A match from another instruction is mapped to the place by alignment, since
// the instructions between may have changed in length.
void CRepairer::TryShifted() {
    constexpr uint64_t LENGTH = 48;
    if (std::optional<uint64_t> at = FindCode(m_oldOffset, WildcardLevel::Loose, LENGTH))
        Add(*at, RepairMethod::Wildcarded, true);
    for (uint64_t start : InstructionStarts(m_oldOffset, SHIFT_INSTRUCTIONS)) {
        for (WildcardLevel level : {WildcardLevel::Tight, WildcardLevel::Loose}) {
            std::optional<uint64_t> at = FindCode(start, level, LENGTH);
            if (!at)
                continue;
            Align(
                {start, *at,
                 level == WildcardLevel::Tight ? RepairMethod::Shifted : RepairMethod::Wildcarded},
                true);
            break;
        }
    }
}

// The data the old code around the place uses, found again in the new build, and the
// instructions there that use it.
void CRepairer::TryDataAnchors(std::vector<CSeed>& seeds) {
    std::vector<CCodeToken> around =
        m_tokens->Range(m_old, m_oldOffset - std::min(m_oldOffset, ANCHOR_REACH),
                        m_oldOffset + ANCHOR_REACH, m_oldOffset);
    std::map<uint64_t, bool> seen;
    for (const CCodeToken& token : around) {
        CDecodedInstruction instruction = m_decoder->Decode(
            m_old.data + token.offset, static_cast<size_t>(m_old.size - token.offset));
        std::optional<uint64_t> target = ReferencedOffset(m_old, instruction, token.offset);
        if (!target || seen[*target])
            continue;
        seen[*target] = true;
        // A string up to its end, or else the bytes of a table.
        uint64_t length = 0;
        while (*target + length < m_old.size && length < 64 &&
               m_old.data[*target + length] >= 0x20 && m_old.data[*target + length] < 0x7F)
            ++length;
        length = length >= 4 ? length + 1 : 32;
        length = std::min(length, m_old.size - *target);
        CPattern data;
        data.bytes.assign(m_old.data + *target, m_old.data + *target + length);
        data.mask.assign(length, 1);
        uint64_t first = 0;
        if (CountMatches(m_old, data, first) != 1)
            continue;
        std::optional<uint64_t> newTarget = UniqueMatch(m_new, data);
        if (!newTarget)
            continue;
        for (uint64_t user : m_newReferences->ReferencesTo(*newTarget, MAX_REFERENCES))
            seeds.push_back({token.offset, user, RepairMethod::DataAnchor});
    }
}

// The calls to the old place, found again in the new build, give its new place; the
// functions the old code calls, found again, give the calls to them.
void CRepairer::TryCalls(std::vector<CSeed>& seeds) {
    for (uint64_t call :
         ScanCallsTo(m_old.data, m_old.size, *m_old.image, m_oldOffset, MAX_REFERENCES)) {
        std::optional<uint64_t> at;
        for (uint64_t start : InstructionStarts(call, 3)) {
            if (start >= call)
                continue;
            if (std::optional<uint64_t> found = FindCode(start, WildcardLevel::Loose, 64)) {
                at = *found + (call - start);
                break;
            }
        }
        if (!at || *at + 5 > m_new.size || (m_new.data[*at] != 0xE8 && m_new.data[*at] != 0xE9))
            continue;
        const int32_t rel = static_cast<int32_t>(m_new.data[*at + 1] | m_new.data[*at + 2] << 8 |
                                                 m_new.data[*at + 3] << 16 |
                                                 static_cast<uint32_t>(m_new.data[*at + 4]) << 24);
        const int64_t target = static_cast<int64_t>(*at) + 5 + rel;
        if (target >= 0)
            Add(static_cast<uint64_t>(target), RepairMethod::CallTarget, true);
    }
    std::vector<CCodeToken> around =
        m_tokens->Range(m_old, m_oldOffset - std::min(m_oldOffset, ALIGN_REACH),
                        m_oldOffset + ALIGN_REACH, m_oldOffset);
    for (const CCodeToken& token : around) {
        if (token.length != 5 || m_old.data[token.offset] != 0xE8)
            continue;
        const int32_t rel =
            static_cast<int32_t>(m_old.data[token.offset + 1] | m_old.data[token.offset + 2] << 8 |
                                 m_old.data[token.offset + 3] << 16 |
                                 static_cast<uint32_t>(m_old.data[token.offset + 4]) << 24);
        const int64_t callee = static_cast<int64_t>(token.offset) + 5 + rel;
        if (callee < 0 || !IsCode(m_old, static_cast<uint64_t>(callee)))
            continue;
        std::optional<uint64_t> newCallee =
            FindCode(static_cast<uint64_t>(callee), WildcardLevel::Loose, 64);
        if (!newCallee)
            continue;
        std::vector<uint64_t> calls =
            m_new.calls
                ? m_new.calls->CallsTo(*newCallee, MAX_REFERENCES + 1)
                : ScanCallsTo(m_new.data, m_new.size, *m_new.image, *newCallee, MAX_REFERENCES + 1);
        if (calls.size() > MAX_REFERENCES)
            continue;
        for (uint64_t call : calls)
            seeds.push_back({token.offset, call, RepairMethod::CallTarget});
    }
}

// Unchanged code near the old place, found again in the new build.
void CRepairer::TryNeighbours(std::vector<CSeed>& seeds) {
    std::vector<CCodeToken> around =
        m_tokens->Range(m_old, m_oldOffset - std::min(m_oldOffset, ANCHOR_REACH),
                        m_oldOffset + ANCHOR_REACH, m_oldOffset);
    constexpr size_t STEP = 6;
    for (size_t k = 0; k < around.size(); k += STEP) {
        if (std::optional<uint64_t> at = FindCode(around[k].offset, WildcardLevel::Loose, 48))
            seeds.push_back({around[k].offset, *at, RepairMethod::Alignment});
    }
    // The same place in the code section, for code with no anchor at all.
    const CImageSection* oldCode = m_old.image->MappingAtOffset(m_oldOffset);
    if (oldCode && m_new.image->IsMapped()) {
        for (const CImageSection& mapping : m_new.image->Mappings()) {
            if (!mapping.executable)
                continue;
            const uint64_t at = mapping.fileOffset + (m_oldOffset - oldCode->fileOffset);
            if (mapping.HoldsOffset(at))
                seeds.push_back({m_oldOffset, at, RepairMethod::Alignment});
            break;
        }
    }
}

// Aligns the old code around the place with the new code around the seed and maps the
// place across.
void CRepairer::Align(const CSeed& seed, bool exact) {
    const int64_t shift =
        static_cast<int64_t>(seed.newAnchor) - static_cast<int64_t>(seed.oldAnchor);
    const int64_t predicted = static_cast<int64_t>(m_oldOffset) + shift;
    if (predicted < 0)
        return;
    const uint64_t from = m_oldOffset - std::min(m_oldOffset, ALIGN_REACH);
    std::vector<CCodeToken> oldCode =
        m_tokens->Range(m_old, from, m_oldOffset + ALIGN_REACH, m_oldOffset);
    const uint64_t center = static_cast<uint64_t>(predicted);
    const uint64_t reach = ALIGN_REACH + ALIGN_SLACK;
    std::vector<CCodeToken> newCode =
        m_tokens->Range(m_new, center - std::min(center, reach), center + reach, seed.newAnchor);
    auto place = std::find_if(oldCode.begin(), oldCode.end(),
                              [&](const CCodeToken& t) { return t.offset == m_oldOffset; });
    if (place == oldCode.end())
        return;
    std::vector<int> mapping = AlignSequences(oldCode, newCode);
    const int j = mapping[static_cast<size_t>(place - oldCode.begin())];
    if (j >= 0)
        Add(newCode[static_cast<size_t>(j)].offset, seed.method, exact);
}

void CRepairer::MakePattern(const CRepairRequest& request, uint64_t at,
                            CRepairResult& result) const {
    CMakeOptions make;
    make.arch = IsCode(m_new, at) ? m_options.arch : std::nullopt;
    for (uint64_t maxLength : {uint64_t{64}, uint64_t{256}}) {
        for (bool both : {true, false}) {
            make.maxLength = maxLength;
            make.also = both ? &m_old : nullptr;
            CMakeResult made = MakeSignature(m_new, at, make);
            if (!made || made.signature.start != at || made.signature.throughReference)
                continue;
            uint64_t found = 0;
            if (!FindPattern(m_new.data, m_new.size, made.signature.pattern, request.start,
                             request.forward, found) ||
                found != at)
                continue;
            result.pattern = PatternLine(made.signature.pattern, PatternStyle::Wib);
            result.uniqueInBoth = made.signature.otherStart.has_value();
            return;
        }
    }
    result.detail = "no pattern finds " + Hex(at) + " from the entry's START in its direction";
}

CRepairResult CRepairer::Repair(const CRepairRequest& request) {
    CRepairResult result;
    result.name = request.name;
    result.oldOffset = request.oldOffset;
    result.pattern = request.patternText;
    CPattern pattern;
    if (!CompilePattern(request.patternText, pattern) || pattern.Length() == 0) {
        result.detail = "the pattern is malformed";
        return result;
    }
    m_oldOffset = request.oldOffset;
    m_oldIsCode = IsCode(m_old, m_oldOffset);
    m_oldContext = m_oldIsCode ? ContextAt(*m_tokens, m_old, m_oldOffset) : CCodeContext{};
    m_candidates.clear();

    uint64_t found = 0;
    std::optional<uint64_t> kept;
    if (FindPattern(m_new.data, m_new.size, pattern, request.start, request.forward, found) &&
        UniqueMatch(m_new, pattern)) {
        kept = found;
        Add(found, RepairMethod::Unchanged, true);
    }
    if (!Sure())
        TryShortened(pattern);
    if (!Sure() && m_oldIsCode)
        TryShifted();
    if (!Sure() && m_oldIsCode && m_old.image->IsMapped()) {
        std::vector<CSeed> seeds;
        TryDataAnchors(seeds);
        TryCalls(seeds);
        if (!Sure()) {
            TryNeighbours(seeds);
            std::map<int64_t, bool> tried;
            size_t aligned = 0;
            for (const CSeed& seed : seeds) {
                const int64_t shift =
                    static_cast<int64_t>(seed.newAnchor) - static_cast<int64_t>(seed.oldAnchor);
                if (tried[shift] || aligned == MAX_SEEDS)
                    continue;
                tried[shift] = true;
                ++aligned;
                Align(seed, false);
            }
        }
    }

    RepairMethod method = RepairMethod::None;
    std::optional<uint64_t> best = Best(result.confidence, method);
    result.candidate = best;
    if (!best) {
        result.detail = "no corresponding place found";
        return result;
    }
    if (result.confidence < m_options.minConfidence) {
        result.method = method;
        result.detail = "the best candidate, " + Hex(*best) + ", is not certain";
        return result;
    }
    result.method = method;
    if (kept && *kept == *best) {
        result.status = RepairStatus::Kept;
        result.method = RepairMethod::Unchanged;
        result.newOffset = *best;
        result.uniqueInBoth = true;
        return result;
    }
    MakePattern(request, *best, result);
    if (!result.detail.empty())
        return result;
    result.status = RepairStatus::Repaired;
    result.newOffset = *best;
    return result;
}

} // namespace

const char* RepairStatusName(RepairStatus status) {
    switch (status) {
    case RepairStatus::Kept:
        return "kept";
    case RepairStatus::Repaired:
        return "repaired";
    case RepairStatus::NotRepaired:
        break;
    }
    return "not repaired";
}

const char* RepairMethodName(RepairMethod method) {
    switch (method) {
    case RepairMethod::None:
        break;
    case RepairMethod::Unchanged:
        return "unchanged";
    case RepairMethod::Shortened:
        return "shortened";
    case RepairMethod::Shifted:
        return "shifted";
    case RepairMethod::Wildcarded:
        return "wildcarded";
    case RepairMethod::DataAnchor:
        return "data anchor";
    case RepairMethod::CallTarget:
        return "call target";
    case RepairMethod::Alignment:
        return "alignment";
    }
    return "none";
}

std::vector<CRepairResult> RepairPatterns(const CSignatureFile& oldFile,
                                          const CSignatureFile& newFile,
                                          const std::vector<CRepairRequest>& requests,
                                          const CRepairOptions& options) {
    CRepairer repairer(oldFile, newFile, options);
    std::vector<CRepairResult> results;
    results.reserve(requests.size());
    for (const CRepairRequest& request : requests)
        results.push_back(repairer.Repair(request));
    return results;
}
