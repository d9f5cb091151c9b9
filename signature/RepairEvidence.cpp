#include "signature/internal/RepairEvidence.h"

#include "signature/CallIndex.h"
#include "signature/CodeTemplate.h"
#include "signature/DataReferences.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

namespace {

// The C string at offset: printable bytes (or UTF-8's and CP932's high bytes) up to a NUL.
std::optional<std::string> CStringAt(const CSignatureFile& file, uint64_t offset) {
    std::string text;
    for (uint64_t at = offset; at < file.size && text.size() <= LONGEST_STRING; ++at) {
        const unsigned char byte = file.data[at];
        if (byte == 0)
            return text.size() >= LEAST_STRING ? std::optional(text) : std::nullopt;
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            return std::nullopt;
        text.push_back(static_cast<char>(byte));
    }
    return std::nullopt;
}

// The string at offset, or, for a PE import's address slot, the import's name.
std::optional<std::string> StringOrImportAt(const CSignatureFile& file, uint64_t offset) {
    if (std::optional<std::string> text = CStringAt(file, offset))
        return text;
    std::optional<std::string> import = ImportNameAt(file, offset);
    if (import)
        import->insert(import->begin(), IMPORT_MARK);
    return import;
}

} // namespace

namespace {

// The code from offset (past any padding) to its first return, jump or padding, at most
// STRING_INSTRUCTIONS, each instruction decoded.
template <typename Each>
void EachInstructionFrom(const CRepairContext& context, const CSignatureFile& file, uint64_t offset,
                         Each each) {
    bool code = false; // past the padding before the code
    for (const CCodeToken& token : context.tokens->Forward(file, offset, STRING_INSTRUCTIONS)) {
        // Padding after code ends the function (one that ends in a call that does not
        // return, too).
        if (IsPadding(token)) {
            if (code)
                break;
            continue;
        }
        code = true;
        each(token, context.decoder->Decode(file.data + token.offset,
                                            static_cast<size_t>(file.size - token.offset)));
        if (EndsCodeFlow(token))
            break;
    }
}

// The names of the functions the code from offset calls or jumps to through linkage stubs
// (ELF), sorted.
std::vector<std::string> StubsCalledFrom(const CRepairContext& context, const CSignatureFile& file,
                                         uint64_t offset) {
    std::vector<std::string> names;
    const CLinkageNames& linkage = context.LinkageNames(file);
    EachInstructionFrom(
        context, file, offset, [&](const CCodeToken& token, const CDecodedInstruction& decoded) {
            const CInstructionField* field = decoded.RelativeField();
            if (!field || field->kind != FieldKind::RelativeTarget || field->size != 4)
                return;
            const uint64_t target = token.offset + decoded.length + field->value;
            if (const std::string* name = linkage.StubName(file, target))
                names.push_back(*name);
        });
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<uint64_t> ReferencesFrom(const CRepairContext& context, const CSignatureFile& file,
                                     uint64_t offset) {
    std::vector<uint64_t> targets;
    EachInstructionFrom(
        context, file, offset, [&](const CCodeToken& token, const CDecodedInstruction& decoded) {
            if (std::optional<uint64_t> target = ReferencedOffset(file, decoded, token.offset))
                targets.push_back(*target);
        });
    return targets;
}

std::vector<std::string> StringsFrom(const CRepairContext& context, const CSignatureFile& file,
                                     uint64_t offset) {
    std::vector<std::string> strings;
    for (uint64_t target : ReferencesFrom(context, file, offset))
        if (std::optional<std::string> text = StringOrImportAt(file, target))
            strings.push_back(std::move(*text));
    std::sort(strings.begin(), strings.end());
    return strings;
}

namespace {

// The entries of the functions around the place in the old build, ascending: the places
// after a return or jump and padding, in one linear sweep through the place, and the
// targets of the direct calls there.
std::vector<uint64_t> EntriesAround(const CRepairContext& context, uint64_t place,
                                    uint64_t reach = NEIGHBOUR_REACH) {
    const CSignatureFile& file = context.oldFile;
    uint64_t begin = 0, end = 0;
    if (!CodeRangeAt(file, place, begin, end))
        return {};
    const uint64_t from = place - std::min(place - begin, reach);
    const uint64_t to = place + std::min(end - place, reach);
    std::vector<uint64_t> entries;
    bool ended = false;
    size_t padding = 0;
    for (const CCodeToken& token : context.tokens->Range(file, from, to, place)) {
        if (IsPadding(token)) {
            padding += ended;
            continue;
        }
        if (ended && padding > 0)
            entries.push_back(token.offset);
        ended = EndsCodeFlow(token);
        padding = 0;
    }
    const std::vector<uint64_t>& targets = context.OldCallTargets();
    for (auto it = std::lower_bound(targets.begin(), targets.end(), from);
         it != targets.end() && *it < to; ++it)
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

// How much the code between two functions may grow or shrink, as a share of it: a quarter
// in a point release, and as much as the whole program's code did across a major update
// (a program ten times the size has its functions about ten times as far apart).
double BetweenChange(const CRepairContext& context) {
    const double growth = context.CodeGrowth();
    return std::max(1.0 / NEIGHBOUR_GROWTH, std::max(growth, 1.0 / growth) - 1.0);
}

// Whether a neighbour moved with the candidate: code moves in blocks, and the code between
// the two may grow or shrink, but not by much more than the share of it that change says.
bool Consistent(uint64_t place, uint64_t candidate, uint64_t oldNeighbour, uint64_t newNeighbour,
                double change) {
    const int64_t shift = static_cast<int64_t>(candidate) - static_cast<int64_t>(place);
    const int64_t moved = static_cast<int64_t>(newNeighbour) - static_cast<int64_t>(oldNeighbour);
    const uint64_t between = place > oldNeighbour ? place - oldNeighbour : oldNeighbour - place;
    const uint64_t apart =
        shift > moved ? static_cast<uint64_t>(shift - moved) : static_cast<uint64_t>(moved - shift);
    return static_cast<double>(apart) <=
           static_cast<double>(between) * change + static_cast<double>(NEIGHBOUR_SLACK_BYTES);
}

// One function of the old build: its new place, when its own code is found once in the
// new build.
std::optional<uint64_t> NewPlaceOf(CRepairContext& context, uint64_t oldEntry) {
    const std::optional<CPattern> head =
        context.FunctionHead(context.oldFile, oldEntry, context.budget);
    if (!head)
        return std::nullopt;
    return UniqueMatch(context.newFile, *head, &context.budget);
}

} // namespace

std::optional<std::string> ImportNameAt(const CSignatureFile& file, uint64_t offset) {
    const CExecutableImage& image = *file.image;
    if (image.Format() != ImageFormat::Pe || offset > file.size || file.size - offset < 8)
        return std::nullopt;
    uint64_t slot = 0;
    for (unsigned k = 0; k < (image.Is64() ? 8u : 4u); ++k)
        slot |= uint64_t{file.data[offset + k]} << (8 * k);
    // An RVA, not an ordinal (the top bit) nor a bound address.
    if (slot == 0 || slot >= (uint64_t{1} << 31))
        return std::nullopt;
    const CAddressResult name = image.RvaToOffset(slot);
    if (!name || name->offset > file.size - 2)
        return std::nullopt;
    return CStringAt(file, name->offset + 2);
}

CNeighbourOrder MeasureNeighbourOrder(CRepairContext& context, uint64_t candidate) {
    CNeighbourOrder order;
    const CSignatureFile& oldFile = context.oldFile;
    if (!context.oldIsCode || !context.tokens || !oldFile.image->IsMapped() ||
        !context.newFile.image->IsMapped())
        return order;
    order.measured = true;
    const uint64_t place = context.oldOffset;
    const std::vector<uint64_t> entries = EntriesAround(context, place);
    const double change = BetweenChange(context);
    const auto from = std::lower_bound(entries.begin(), entries.end(), place);
    // A neighbour on its old side that moved about as far agrees. Across a major update
    // (the code between two functions changes by more than a quarter), one on its side
    // that moved farther tells nothing: the functions between were rewritten and grew or
    // shrank on their own.
    const bool onlySidesTell = change > 1.0 / NEIGHBOUR_GROWTH;
    auto count = [&](uint64_t oldNeighbour, uint64_t newNeighbour, bool before, size_t& agree,
                     size_t& disagree, std::optional<std::pair<uint64_t, uint64_t>>& nearest) {
        order.holdsAnother = order.holdsAnother || newNeighbour == candidate;
        const bool side = before ? newNeighbour < candidate : newNeighbour > candidate;
        const bool agrees =
            side && Consistent(place, candidate, oldNeighbour, newNeighbour, change);
        ++order.found;
        if (side &&
            Consistent(place, candidate, oldNeighbour, newNeighbour, 1.0 / NEIGHBOUR_GROWTH))
            ++(before ? order.beforeFirm : order.afterFirm);
        if (agrees) {
            ++agree;
            if (!nearest)
                nearest = {oldNeighbour, newNeighbour};
        } else if (!side || !onlySidesTell || newNeighbour == candidate) {
            ++disagree;
        }
    };
    size_t found = 0, tried = 0;
    for (auto it = from; it != entries.begin() && found < NEIGHBOURS_EACH_SIDE &&
                         tried < NEIGHBOURS_TRIED_EACH_SIDE && !context.budget.IsSpent();) {
        --it;
        ++tried;
        if (const std::optional<uint64_t> at = NewPlaceOf(context, *it)) {
            ++found;
            count(*it, *at, true, order.beforeAgree, order.beforeDisagree, order.nearestBefore);
        }
    }
    found = tried = 0;
    for (auto it = from; it != entries.end() && found < NEIGHBOURS_EACH_SIDE &&
                         tried < NEIGHBOURS_TRIED_EACH_SIDE && !context.budget.IsSpent();
         ++it) {
        if (*it == place)
            continue;
        ++tried;
        if (const std::optional<uint64_t> at = NewPlaceOf(context, *it)) {
            ++found;
            count(*it, *at, false, order.afterAgree, order.afterDisagree, order.nearestAfter);
        }
    }
    order.agree = order.beforeAgree + order.afterAgree;
    order.disagree = order.beforeDisagree + order.afterDisagree;
    return order;
}

namespace {

// Whether the pattern matches at offset.
bool MatchesAt(const CSignatureFile& file, const CPattern& pattern, uint64_t offset) {
    if (offset > file.size || pattern.Length() > file.size - offset)
        return false;
    for (size_t k = 0; k < pattern.Length(); ++k) {
        if (((file.data[offset + k] ^ pattern.bytes[k]) & pattern.Care(k)) != 0)
            return false;
    }
    return true;
}

// Where the pattern matches strictly between two offsets, how often and which of them the
// given place is (its rank, from 0; the count when it is none).
void CountBetween(const CRepairContext& context, const CSignatureFile& file,
                  const CPattern& pattern, uint64_t after, uint64_t before, uint64_t place,
                  size_t& count, size_t& rank) {
    count = 0;
    rank = SIZE_MAX;
    for (uint64_t at = after + 1; at < before; ++at) {
        // A lookalike of a function is another function, not bytes inside one.
        if (!MatchesAt(file, pattern, at) ||
            (context.oldIsFunctionStart && at != place && !context.IsFunctionStart(file, at)))
            continue;
        if (at == place)
            rank = count;
        ++count;
    }
    if (rank == SIZE_MAX)
        rank = count;
}

// A function of the old build beyond the neighbours looked at, on one side of the old place
// (within FAR_ANCHOR_REACH, nearest first, at most FAR_ANCHOR_TRIED tried), found again in
// the new build: its old and new place.
std::optional<std::pair<uint64_t, uint64_t>> FarAnchor(CRepairContext& context, bool before) {
    const uint64_t place = context.oldOffset;
    const std::vector<uint64_t> entries = EntriesAround(context, place, FAR_ANCHOR_REACH);
    auto it = std::lower_bound(entries.begin(), entries.end(), place);
    if (!before && it != entries.end() && *it == place)
        ++it;
    size_t passed = 0, tried = 0;
    while (tried < FAR_ANCHOR_TRIED && !context.budget.IsSpent()) {
        if (before ? it == entries.begin() : it == entries.end())
            break;
        const uint64_t entry = before ? *--it : *it++;
        // The neighbours tried already.
        const uint64_t distance = before ? place - entry : entry - place;
        if (distance < NEIGHBOUR_REACH && passed < NEIGHBOURS_TRIED_EACH_SIDE) {
            ++passed;
            continue;
        }
        ++tried;
        if (const std::optional<uint64_t> at = NewPlaceOf(context, entry))
            return std::pair{entry, *at};
    }
    return std::nullopt;
}

// A family of lookalikes that no neighbour bounds stands alike around any of its members,
// so only its members counted from a function found again farther away tell which one the
// candidate is: the old place and the candidate must be as many members from it.
void CountFromFarAnchor(CRepairContext& context, const CPattern& head, uint64_t candidate,
                        CLookalikeOrder& lookalikes) {
    const uint64_t place = context.oldOffset;
    for (bool before : {true, false}) {
        const std::optional<std::pair<uint64_t, uint64_t>> anchor = FarAnchor(context, before);
        if (!anchor)
            continue;
        const auto [oldAnchor, newAnchor] = *anchor;
        lookalikes.anchored = true;
        size_t rank = 0;
        if (before ? newAnchor >= candidate : newAnchor <= candidate) {
            lookalikes.oldFromAnchor = 0;
            lookalikes.newFromAnchor = SIZE_MAX; // the candidate lies past it
            return;
        }
        const uint64_t oldSpan = before ? place - oldAnchor : oldAnchor - place;
        const uint64_t newSpan = before ? candidate - newAnchor : newAnchor - candidate;
        if (!context.budget.Spend((oldSpan + newSpan) * head.Length() / 64 + 1))
            return;
        if (before) {
            CountBetween(context, context.oldFile, head, oldAnchor, place, place,
                         lookalikes.oldFromAnchor, rank);
            CountBetween(context, context.newFile, head, newAnchor, candidate, candidate,
                         lookalikes.newFromAnchor, rank);
        } else {
            CountBetween(context, context.oldFile, head, place, oldAnchor, place,
                         lookalikes.oldFromAnchor, rank);
            CountBetween(context, context.newFile, head, candidate, newAnchor, candidate,
                         lookalikes.newFromAnchor, rank);
        }
        return;
    }
}

} // namespace

CLookalikeOrder CompareLookalikes(CRepairContext& context, uint64_t candidate,
                                  const CNeighbourOrder& order) {
    CLookalikeOrder lookalikes;
    const CSignatureFile& oldFile = context.oldFile;
    const CSignatureFile& newFile = context.newFile;
    if (!order.measured || !context.IsCode(newFile, candidate))
        return lookalikes;
    const uint64_t place = context.oldOffset;
    uint64_t length = 0;
    for (const CCodeToken& token :
         context.tokens->Forward(oldFile, place, FUNCTION_HEAD_INSTRUCTIONS)) {
        if (length + token.length > FUNCTION_HEAD_LENGTH)
            break;
        length += token.length;
        if (EndsCodeFlow(token))
            break;
    }
    if (length == 0)
        return lookalikes;
    const CCodeTemplate code =
        BuildCodeTemplate(oldFile.data, oldFile.size, place, length, &*context.decoder,
                          *oldFile.image, WildcardLevel::Balanced);
    const CPattern head{code.bytes, code.mask};
    // Code too plain (a lone return) matches anywhere: it tells nothing of lookalikes.
    if (FixedBytes(head) < REPAIR_MIN_FIXED)
        return lookalikes;
    const bool member = MatchesAt(newFile, head, candidate);
    // The neighbours that bound each build's share of the family, or the reach around.
    auto below = [](uint64_t at) { return at > NEIGHBOUR_REACH ? at - NEIGHBOUR_REACH : 0; };
    const uint64_t oldFrom = order.nearestBefore ? order.nearestBefore->first : below(place);
    const uint64_t newFrom = order.nearestBefore ? order.nearestBefore->second : below(candidate);
    const uint64_t oldTo = order.nearestAfter ? order.nearestAfter->first : place + NEIGHBOUR_REACH;
    const uint64_t newTo =
        order.nearestAfter ? order.nearestAfter->second : candidate + NEIGHBOUR_REACH;
    if (!context.budget.Spend((oldTo - oldFrom + newTo - newFrom) * head.Length() / 64 + 1))
        return lookalikes;
    CountBetween(context, oldFile, head, oldFrom, oldTo, place, lookalikes.oldCount,
                 lookalikes.oldRank);
    CountBetween(context, newFile, head, newFrom, newTo, candidate, lookalikes.newCount,
                 lookalikes.newRank);
    if (!member) {
        // The old code's start stands, unchanged, at functions around a candidate that holds
        // other code: a way that slid from the family onto a function merely alike.
        lookalikes.outside = lookalikes.newCount > 0;
        return lookalikes;
    }
    lookalikes.lookalikes = lookalikes.newCount > 1;
    lookalikes.bounded = order.nearestBefore || order.nearestAfter;
    if (lookalikes.lookalikes && !lookalikes.bounded)
        CountFromFarAnchor(context, head, candidate, lookalikes);
    return lookalikes;
}

CStringEvidence CompareStrings(const CRepairContext& context, uint64_t candidate) {
    CStringEvidence evidence;
    if (!context.oldIsCode || !context.tokens || !context.decoder ||
        !context.IsCode(context.newFile, candidate))
        return evidence;
    const std::vector<std::string> before =
        StringsFrom(context, context.oldFile, context.oldOffset);
    const std::vector<std::string> after = StringsFrom(context, context.newFile, candidate);
    std::vector<std::string> same;
    std::set_intersection(before.begin(), before.end(), after.begin(), after.end(),
                          std::back_inserter(same));
    evidence.same = same.size();
    auto imports = [](const std::vector<std::string>& strings) {
        return static_cast<size_t>(
            std::count_if(strings.begin(), strings.end(), [](const std::string& text) {
                return !text.empty() && text[0] == IMPORT_MARK;
            }));
    };
    evidence.importsSame = imports(same);
    evidence.importsOther = std::max(imports(before), imports(after)) - evidence.importsSame;
    evidence.other = std::max(before.size(), after.size()) - same.size();
    return evidence;
}

namespace {

// Whether the word at offset holds an address inside the image at or past its code (a
// pointer, which the linker moves with what it points at) or is relocated.
bool HoldsAddress(const CSignatureFile& file, uint64_t offset, uint64_t word) {
    const CExecutableImage& image = *file.image;
    if (image.IsRelocated(offset, word))
        return true;
    uint64_t value = 0;
    for (uint64_t k = 0; k < word; ++k)
        value |= uint64_t{file.data[offset + k]} << (8 * k);
    if (!image.IsImageVa(value))
        return false;
    uint64_t codeStart = UINT64_MAX;
    for (const CImageSection& mapping : image.Mappings())
        if (mapping.executable)
            codeStart = std::min(codeStart, mapping.rva);
    return value - image.ImageBase() >= codeStart;
}

// Whether two data are the same: a C string up to its NUL, else up to DATA_BYTES bytes with
// the words that hold addresses left out; none when they tell nothing (fewer than
// DATA_LEAST_FIXED bytes other than zero compared, as in a table of zeros).
std::optional<bool> SameDatum(const CSignatureFile& oldFile, uint64_t oldAt,
                              const CSignatureFile& newFile, uint64_t newAt) {
    if (std::optional<std::string> text = CStringAt(oldFile, oldAt))
        return CStringAt(newFile, newAt) == text;
    const uint64_t word = oldFile.image->Is64() ? 8 : 4;
    const uint64_t length =
        std::min({DATA_BYTES, oldFile.size - oldAt, newFile.size - newAt}) / word * word;
    size_t fixed = 0;
    bool same = true;
    for (uint64_t k = 0; k < length; k += word) {
        // Words lie at their own alignment in the file as in memory (sections are aligned).
        if ((oldAt + k) % word != 0 || (newAt + k) % word != 0 ||
            HoldsAddress(oldFile, oldAt + k, word) || HoldsAddress(newFile, newAt + k, word))
            continue;
        for (uint64_t b = 0; b < word; ++b) {
            fixed += oldFile.data[oldAt + k + b] != 0;
            same = same && oldFile.data[oldAt + k + b] == newFile.data[newAt + k + b];
        }
    }
    if (fixed < DATA_LEAST_FIXED)
        return std::nullopt;
    return same;
}

} // namespace

CDataEvidence CompareData(const CRepairContext& context, const CSignatureFile& fromFile,
                          uint64_t from, const CSignatureFile& toFile, uint64_t to) {
    CDataEvidence evidence;
    if (!context.tokens || !context.decoder || !context.IsCode(fromFile, from) ||
        !context.IsCode(toFile, to))
        return evidence;
    const std::vector<uint64_t> before = ReferencesFrom(context, fromFile, from);
    const std::vector<uint64_t> after = ReferencesFrom(context, toFile, to);
    // Only code of one shape tells by its data: as many of them, in the same order (an
    // update that inlined a function, or split one off, changed what the code is).
    for (size_t k = 0; before.size() == after.size() && k < before.size(); ++k) {
        const std::optional<bool> same = SameDatum(fromFile, before[k], toFile, after[k]);
        if (same)
            (*same ? evidence.same : evidence.other)++;
    }
    // The functions its code calls through linkage stubs, by name.
    const std::vector<std::string> calledBefore = StubsCalledFrom(context, fromFile, from);
    const std::vector<std::string> calledAfter = StubsCalledFrom(context, toFile, to);
    if (calledBefore.size() != calledAfter.size())
        return evidence;
    std::vector<std::string> both;
    std::set_intersection(calledBefore.begin(), calledBefore.end(), calledAfter.begin(),
                          calledAfter.end(), std::back_inserter(both));
    evidence.same += both.size();
    evidence.other += calledBefore.size() - both.size();
    return evidence;
}
