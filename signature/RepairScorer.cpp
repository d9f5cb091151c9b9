#include "signature/internal/RepairScorer.h"

#include "platform/InputLimits.h"

#include <algorithm>

namespace {

// The share of equal bytes around two places, for files that are not decoded.
double ByteSimilarity(const CSignatureFile& a, uint64_t p, const CSignatureFile& b, uint64_t q) {
    constexpr uint64_t REACH = 32;
    unsigned same = 0, total = 0;
    // The distance d runs from -32 to 31. Positions outside either file are left out of total too,
    // so a place near an edge is not marked down: with p = 10 and q far from both ends, 42 bytes
    // are compared.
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

} // namespace

// Tells whether the bytes around a place equal themselves shifted by 1 to 16 bytes, as in a fill
// or a small table. For offset 100 in a large file the window is the 64 bytes from 84. Near the
// end of the file it shrinks, but never below 32 bytes; with less room the answer is false.
bool CRepairScorer::Repeats(const CSignatureFile& file, uint64_t offset) {
    constexpr uint64_t BEFORE = 16, AFTER = 48, PERIOD = 16, LEAST = 32;
    const uint64_t from = offset - std::min(offset, BEFORE);
    if (from + LEAST + PERIOD > file.size)
        return false;
    // Leaves PERIOD bytes after the window, so that the shifted comparison stays inside the file.
    const uint64_t length = std::min(BEFORE + AFTER, file.size - PERIOD - from);
    const unsigned char* window = file.data + from;
    for (uint64_t period = 1; period <= PERIOD; ++period) {
        if (std::equal(window, window + length, window + period))
            return true;
    }
    return false;
}

double CRepairScorer::Similarity(uint64_t candidate) const {
    const CRepairContext& c = m_context;
    if (!c.oldIsCode || !c.IsCode(c.newFile, candidate))
        return ByteSimilarity(c.oldFile, c.oldOffset, c.newFile, candidate);
    const double context =
        ContextSimilarity(c.oldContext, ContextAt(*c.tokens, c.newFile, candidate));
    // The better of the two views counts: an entry whose first instructions changed can still be
    // recognised by the rest of its function.
    return std::max(context, WholeFunctionSimilarity(candidate));
}

double CRepairScorer::OldLookalike(bool toldByData) const {
    const CRepairContext& c = m_context;
    if (m_oldLookalike && m_oldLookalike->place == c.oldOffset)
        return toldByData ? m_oldLookalike->notToldByData : m_oldLookalike->likeness;
    // Whole functions come in families that differ only in what they point at; inside a
    // function, code that repeats is told apart by the function around it.
    double most = 0, notTold = 0;
    if (c.oldIsFunctionStart) {
        const CSignatureFile& oldFile = c.oldFile;
        // As far as an alignment in the new build looks for the place.
        const uint64_t reach = REPAIR_ALIGN_REACH + REPAIR_ALIGN_SLACK;
        const uint64_t place = c.oldOffset;
        for (const CCodeToken& token :
             c.tokens->Range(oldFile, place - std::min(place, reach), place + reach, place)) {
            // Padding leads into the place itself, or into any function; functions made from
            // one template begin alike.
            const uint64_t other = token.offset;
            if (other == place || IsPadding(token) || c.oldContext.after.empty() ||
                token.mnemonic != c.oldContext.after.front().mnemonic ||
                !c.IsFunctionStart(oldFile, other))
                continue;
            double alike = ContextSimilarity(c.oldContext, ContextAt(*c.tokens, oldFile, other));
            if (c.oldFunction.size() >= WHOLE_FUNCTION_LEAST && c.IsEntryPoint(oldFile, other)) {
                bool closed = false;
                const double whole = FunctionSimilarity(
                    c.oldFunction, c.FunctionAt(oldFile, other, 2 * FUNCTION_INSTRUCTIONS, closed),
                    !c.oldFunctionClosed);
                if (whole >= WHOLE_FUNCTION_ALIKE)
                    alike = std::max(alike, whole);
            }
            most = std::max(most, alike);
            if (alike > notTold && !CompareData(c, oldFile, place, oldFile, other).Differs())
                notTold = alike;
        }
    }
    m_oldLookalike = COldLookalike{c.oldOffset, most, notTold};
    return toldByData ? notTold : most;
}

CDataEvidence CRepairScorer::DataAt(uint64_t candidate) const {
    const std::pair<uint64_t, uint64_t> key{m_context.oldOffset, candidate};
    auto it = m_data.find(key);
    if (it == m_data.end())
        it = m_data
                 .emplace(key, CompareData(m_context, m_context.oldFile, m_context.oldOffset,
                                           m_context.newFile, candidate))
                 .first;
    return it->second;
}

double CRepairScorer::WholeFunctionSimilarity(uint64_t candidate) const {
    const CRepairContext& c = m_context;
    if (c.oldFunction.size() < WHOLE_FUNCTION_LEAST || !c.IsEntryPoint(c.newFile, candidate))
        return 0;
    bool closed = false;
    // Room for the new function to be longer, which counts against it.
    const std::vector<CCodeToken> function =
        c.FunctionAt(c.newFile, candidate, 2 * FUNCTION_INSTRUCTIONS, closed);
    const double similarity = FunctionSimilarity(c.oldFunction, function, !c.oldFunctionClosed);
    // Below the threshold the answer is 0, not a low score, so Similarity falls back to the
    // context alone.
    return similarity >= WHOLE_FUNCTION_ALIKE ? similarity : 0;
}

bool CRepairScorer::CallBetween(uint64_t from, uint64_t to) const {
    for (const CCodeToken& token : m_context.tokens->Forward(m_context.newFile, from, 8)) {
        if (token.offset >= to)
            break;
        if (IsCall(token))
            return true;
    }
    return false;
}

CRepairScorer::CScored* CRepairScorer::Insert(uint64_t at, RepairMethod method, bool exact,
                                              bool fromCodeBefore) {
    if (at >= m_context.newFile.size)
        return nullptr;
    // A function start stays a function start, never an instruction inside one.
    const std::optional<uint64_t> place = m_context.AsOldKindOfPlace(at);
    if (!place)
        return nullptr;
    const uint64_t candidate = *place;
    // A place taken back to a function's start over a call is not where the unique
    // pattern matched: the match may start a block after a call that does not return, and
    // the bytes before it end the block before; only its likeness may speak for it.
    const bool fromItsOwnCode =
        exact && !fromCodeBefore && (candidate == at || !CallBetween(candidate, at));
    auto found = m_candidates.find(candidate);
    if (found != m_candidates.end()) {
        if (method < found->second.method)
            found->second.method = method;
        if (fromItsOwnCode) {
            found->second.score = std::max(found->second.score, found->second.beforeEntryScore);
            found->second.byOwnCode = true;
        }
        return &found->second;
    }
    const double similarity = Similarity(candidate);
    CScored& scored = m_candidates[candidate];
    scored = {fromItsOwnCode ? 0.3 + 0.7 * similarity : similarity, similarity, method};
    if (exact && fromCodeBefore)
        scored.beforeEntryScore = 0.3 + 0.7 * similarity;
    scored.byOwnCode = fromItsOwnCode;
    return &scored;
}

void CRepairScorer::Add(uint64_t at, RepairMethod method, bool exact, bool fromCodeBefore) {
    Insert(at, method, exact, fromCodeBefore);
}

void CRepairScorer::AddPlacedByAnchor(uint64_t at, RepairMethod method, bool exact,
                                      bool fromCodeBefore) {
    if (CScored* scored = Insert(at, method, exact, fromCodeBefore))
        scored->placedByAnchor = true;
}

void CRepairScorer::AddNamedByImport(uint64_t at) {
    if (CScored* scored = Insert(at, RepairMethod::DataAnchor, true, false))
        scored->namedByImport = true;
}

void CRepairScorer::AddThroughJump(uint64_t at) {
    const std::optional<uint64_t> place =
        at < m_context.newFile.size ? m_context.AsOldKindOfPlace(at) : std::nullopt;
    if (!place)
        return;
    const double similarity = Similarity(*place);
    // Code not alike is another path of the function that the jump reaches now.
    const bool alike = similarity >= THROUGH_JUMP_ALIKE;
    // A place that is not alike is still entered, but with its plain similarity and without the
    // throughJump mark.
    Add(*place, RepairMethod::CallTarget, alike);
    auto found = m_candidates.find(*place);
    if (!alike || found == m_candidates.end())
        return;
    found->second.score = std::max(found->second.score, 0.3 + 0.7 * similarity);
    found->second.throughJump = true;
}

// Compares how far the candidate moved with how far the old place's own code moved. For an old
// place at 0x1000 and a candidate at 0x1800 the shift is 0x800; an own shift of 0x200 is 0x600
// away, and one such distance above OWN_CODE_SLACK is enough.
bool CRepairScorer::OwnCodeWentElsewhere(uint64_t candidate, const CScored& scored) const {
    if (scored.beforeEntryScore <= scored.score)
        return false;
    const int64_t shift =
        static_cast<int64_t>(candidate) - static_cast<int64_t>(m_context.oldOffset);
    return std::any_of(m_ownCodeShifts.begin(), m_ownCodeShifts.end(), [&](int64_t own) {
        return static_cast<uint64_t>(own > shift ? own - shift : shift - own) > OWN_CODE_SLACK;
    });
}

double CRepairScorer::Score(uint64_t candidate, const CScored& scored) const {
    if (scored.beforeEntryScore <= scored.score || scored.anotherOldFunction ||
        Anchoring(candidate, scored) == 0 || OwnCodeWentElsewhere(candidate, scored))
        return scored.score;
    return scored.beforeEntryScore;
}

std::vector<uint64_t> CRepairScorer::BackedByCodeBefore() const {
    std::vector<uint64_t> places;
    for (const auto& [offset, scored] : m_candidates) {
        if (Score(offset, scored) > scored.score)
            places.push_back(offset);
    }
    return places;
}

void CRepairScorer::SetAnotherOldFunction(uint64_t candidate) {
    auto found = m_candidates.find(candidate);
    if (found != m_candidates.end())
        found->second.anotherOldFunction = true;
}

// Caps what a call site can prove by the likeness of the code: a site of 1.0 with a likeness of
// 0.6 gives 0.8, while a site of 0.7 stays 0.7.
double CRepairScorer::ConfirmedScore(double site, double likeness) {
    return std::min(site, 0.5 + 0.5 * likeness);
}

// Lists the places that share the top score and would still gain from a fully trusted call, so
// looking for calls to them is worthwhile.
std::vector<uint64_t> CRepairScorer::Confirmable() const {
    double top = 0;
    for (const auto& [offset, scored] : m_candidates)
        top = std::max(top, Score(offset, scored));
    std::vector<uint64_t> places;
    for (const auto& [offset, scored] : m_candidates) {
        const double score = Score(offset, scored);
        if (score >= top && scored.likeness >= THROUGH_CALL_ALIKE &&
            ConfirmedScore(1.0, scored.likeness) > score)
            places.push_back(offset);
    }
    return places;
}

void CRepairScorer::ConfirmByCalls(const std::vector<std::pair<uint64_t, double>>& named) {
    // Calls that name different places name none.
    std::optional<uint64_t> target;
    double site = 0;
    for (const auto& [at, confidence] : named) {
        if (target && *target != at)
            return;
        target = at;
        site = std::max(site, confidence);
    }
    if (!target)
        return;
    const bool namedByCalls = named.size() >= CALLS_THAT_NAME;
    // Only enough agreeing calls may bring in a new place; fewer can just confirm a known one. Add
    // may refuse the place or move it to a function start, hence the fresh lookup below.
    if (namedByCalls && !m_candidates.count(*target) && Similarity(*target) >= THROUGH_CALL_ALIKE)
        Add(*target, RepairMethod::CallTarget, false);
    auto found = m_candidates.find(*target);
    if (found == m_candidates.end() || found->second.likeness < THROUGH_CALL_ALIKE)
        return;
    // One call agrees with the code only where no other place is more alike.
    const double score = Score(found->first, found->second);
    for (const auto& [offset, scored] : m_candidates) {
        if (!namedByCalls && offset != *target && Score(offset, scored) > score)
            return;
    }
    found->second.score = std::max(score, ConfirmedScore(site, found->second.likeness));
    found->second.namedByCalls = namedByCalls;
}

void CRepairScorer::SetJumpingCodeTargets(const std::vector<uint64_t>& targets) {
    for (uint64_t target : targets) {
        auto found = m_candidates.find(target);
        if (found != m_candidates.end() && found->second.likeness >= THROUGH_JUMP_ALIKE)
            found->second.jumpedToNearby = true;
    }
}

void CRepairScorer::SetNeighbours(const std::vector<CSeed>& neighbours) {
    m_neighbourShifts.clear();
    for (const CSeed& seed : neighbours) {
        // The same distance into the code section is a guess, not a neighbour.
        if (seed.oldAnchor != m_context.oldOffset)
            m_neighbourShifts.push_back(static_cast<int64_t>(seed.newAnchor) -
                                        static_cast<int64_t>(seed.oldAnchor));
    }
}

std::vector<std::pair<uint64_t, double>> CRepairScorer::Ranked(size_t count) const {
    std::vector<std::pair<uint64_t, double>> ranked;
    for (const auto& [offset, scored] : m_candidates)
        ranked.emplace_back(offset, Score(offset, scored));
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (ranked.size() > count)
        ranked.resize(count);
    return ranked;
}

int CRepairScorer::NamedStrength(uint64_t place) const {
    const auto found = m_candidates.find(place);
    return Anchoring(place, found == m_candidates.end() ? CScored{} : found->second);
}

int CRepairScorer::Anchoring(uint64_t candidate, const CScored& scored) const {
    if (scored.namedByImport)
        return 5;
    if (scored.namedByCalls)
        return 4;
    if (scored.throughJump)
        return 3;
    if (scored.jumpedToNearby)
        return 2;
    constexpr size_t LEAST = 2;
    const int64_t shift =
        static_cast<int64_t>(candidate) - static_cast<int64_t>(m_context.oldOffset);
    size_t near = 0;
    for (int64_t neighbour : m_neighbourShifts) {
        const int64_t distance = neighbour > shift ? neighbour - shift : shift - neighbour;
        near += static_cast<uint64_t>(distance) <= NEIGHBOUR_SLACK;
    }
    return near >= LEAST && 2 * near >= m_neighbourShifts.size() ? 1 : 0;
}

CRepairScorer::CVerdict CRepairScorer::Judge() const {
    CVerdict verdict;
    std::optional<uint64_t>& best = verdict.best;
    double top = -1, rival = 0;
    const CScored* bestScored = nullptr;
    // A place its import names is the best one, however alike the others look.
    bool byImport = false;
    for (const auto& [offset, scored] : m_candidates) {
        const double score = Score(offset, scored);
        if (byImport && !scored.namedByImport)
            continue;
        if (score > top || (scored.namedByImport && !byImport)) {
            byImport = scored.namedByImport;
            top = score;
            best = offset;
            verdict.method = scored.method;
            bestScored = &scored;
        }
    }
    if (!best)
        return verdict;
    // Places that only look alike are no rivals to the one the jump names, nor to the
    // one the neighbours moved to. The other way round, a place named more strongly
    // than the best one makes it doubtful, however less alike: the best one only looks
    // like the old code, and the calls, the jump or the code around the old place say
    // it went elsewhere.
    int anchoring = Anchoring(*best, *bestScored);
    // The data the code refers to tell apart places that look as alike (functions made from
    // one template, each pointing at its own type's data): of the places named as strongly
    // as the best one and as alike, within the margin, the only one whose data are the old
    // ones is the place, and those whose data differ are no rivals to it.
    std::vector<uint64_t> contenders;
    for (const auto& [offset, scored] : m_candidates) {
        if (Anchoring(offset, scored) == anchoring && Score(offset, scored) > top - RIVAL_MARGIN)
            contenders.push_back(offset);
    }
    bool dataAgree = false;
    std::vector<uint64_t> toldApart;
    if (contenders.size() > 1 || !bestScored->byOwnCode) {
        std::vector<uint64_t> agreeing;
        for (uint64_t offset : contenders) {
            const CDataEvidence data = DataAt(offset);
            if (data.Agrees())
                agreeing.push_back(offset);
            else if (data.Differs())
                toldApart.push_back(offset);
        }
        if (agreeing.size() == 1 && agreeing.size() + toldApart.size() == contenders.size()) {
            dataAgree = true;
            if (agreeing.front() != *best) {
                best = agreeing.front();
                bestScored = &m_candidates.at(*best);
                top = Score(*best, *bestScored);
                verdict.method = bestScored->method;
                anchoring = Anchoring(*best, *bestScored);
            }
        } else {
            toldApart.clear();
        }
    }
    for (const auto& [offset, scored] : m_candidates) {
        const int other = offset != *best ? Anchoring(offset, scored) : -1;
        if (other > anchoring)
            rival = top;
        else if (other == anchoring &&
                 std::find(toldApart.begin(), toldApart.end(), offset) == toldApart.end())
            rival = std::max(rival, Score(offset, scored));
    }
    if (Repeats(m_context.oldFile, m_context.oldOffset) || Repeats(m_context.newFile, *best))
        rival = top;
    // Likeness alone tells the old place from its lookalikes no better in the new build
    // than in the old one (a run of small functions that differ only in what they point
    // at): a lookalike's new place may be the one found.
    constexpr int NAMED_BY_REFERENCES = 2;
    if (!bestScored->byOwnCode && !bestScored->placedByAnchor && anchoring < NAMED_BY_REFERENCES) {
        const double lookalike = std::min(top, OldLookalike(dataAgree));
        verdict.doubtedByLookalikes = lookalike > rival && lookalike > top - RIVAL_MARGIN;
        rival = std::max(rival, lookalike);
    }
    const double margin = top - rival;
    verdict.confidence = top * std::min(1.0, 0.5 + 0.5 * margin / RIVAL_MARGIN);
    return verdict;
}

std::optional<uint64_t> CRepairScorer::Best(double& confidence, RepairMethod& method) const {
    const CVerdict verdict = Judge();
    if (verdict.best) {
        confidence = verdict.confidence;
        method = verdict.method;
    }
    return verdict.best;
}

bool CRepairScorer::DoubtedByLookalikes() const {
    return Judge().doubtedByLookalikes;
}

bool CRepairScorer::Certain() const {
    double confidence = 0;
    RepairMethod method = RepairMethod::None;
    return Best(confidence, method) && confidence >= m_context.minScore;
}

bool CRepairScorer::Sure() const {
    double confidence = 0;
    RepairMethod method = RepairMethod::None;
    return Best(confidence, method) && confidence >= SURE;
}
