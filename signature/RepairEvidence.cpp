#include "signature/internal/RepairEvidence.h"

#include "signature/CallIndex.h"
#include "signature/DataReferences.h"

#include <algorithm>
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

// Marks an import's name among the strings: a byte no C string found here begins with.
constexpr char IMPORT_MARK = '\x01';

// The string at offset, or, for a PE import's address slot (which holds, in the file, the
// RVA of the import's hint and name), the import's name.
std::optional<std::string> StringOrImportAt(const CSignatureFile& file, uint64_t offset) {
    if (std::optional<std::string> text = CStringAt(file, offset))
        return text;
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
    std::optional<std::string> import = CStringAt(file, name->offset + 2);
    if (import)
        import->insert(import->begin(), IMPORT_MARK);
    return import;
}

// The strings the code from offset (past any padding) refers to, to its first return,
// jump or padding, sorted.
std::vector<std::string> StringsFrom(const CRepairContext& context, const CSignatureFile& file,
                                     uint64_t offset) {
    std::vector<std::string> strings;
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
        const CDecodedInstruction decoded = context.decoder->Decode(
            file.data + token.offset, static_cast<size_t>(file.size - token.offset));
        if (const std::optional<uint64_t> target = ReferencedOffset(file, decoded, token.offset))
            if (std::optional<std::string> text = StringOrImportAt(file, *target))
                strings.push_back(std::move(*text));
        if (EndsCodeFlow(token))
            break;
    }
    std::sort(strings.begin(), strings.end());
    return strings;
}

// The entries of the functions around the place in the old build, ascending: the places
// after a return or jump and padding, in one linear sweep through the place, and the
// targets of the direct calls there.
std::vector<uint64_t> EntriesAround(const CRepairContext& context, uint64_t place) {
    const CSignatureFile& file = context.oldFile;
    uint64_t begin = 0, end = 0;
    if (!CodeRangeAt(file, place, begin, end))
        return {};
    const uint64_t from = place - std::min(place - begin, NEIGHBOUR_REACH);
    const uint64_t to = place + std::min(end - place, NEIGHBOUR_REACH);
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

// Whether a neighbour moved with the candidate: code moves in blocks, and the code between
// the two may grow or shrink, but not by much more than a quarter of it.
bool Consistent(uint64_t place, uint64_t candidate, uint64_t oldNeighbour, uint64_t newNeighbour) {
    const int64_t shift = static_cast<int64_t>(candidate) - static_cast<int64_t>(place);
    const int64_t moved = static_cast<int64_t>(newNeighbour) - static_cast<int64_t>(oldNeighbour);
    const uint64_t between = place > oldNeighbour ? place - oldNeighbour : oldNeighbour - place;
    const uint64_t apart =
        shift > moved ? static_cast<uint64_t>(shift - moved) : static_cast<uint64_t>(moved - shift);
    return apart <= between / NEIGHBOUR_GROWTH + NEIGHBOUR_SLACK_BYTES;
}

} // namespace

CNeighbourOrder MeasureNeighbourOrder(CRepairContext& context, uint64_t candidate) {
    CNeighbourOrder order;
    const CSignatureFile& oldFile = context.oldFile;
    if (!context.oldIsCode || !context.tokens || !oldFile.image->IsMapped() ||
        !context.newFile.image->IsMapped())
        return order;
    order.measured = true;
    const uint64_t place = context.oldOffset;
    const std::vector<uint64_t> entries = EntriesAround(context, place);
    const auto from = std::lower_bound(entries.begin(), entries.end(), place);
    // One neighbour: its new place, when its own code is found once in the new build.
    auto newPlaceOf = [&context](uint64_t neighbour) -> std::optional<uint64_t> {
        const std::optional<CPattern> head =
            context.FunctionHead(context.oldFile, neighbour, context.budget);
        if (!head)
            return std::nullopt;
        return UniqueMatch(context.newFile, *head, &context.budget);
    };
    size_t found = 0, tried = 0;
    for (auto it = from; it != entries.begin() && found < NEIGHBOURS_EACH_SIDE &&
                         tried < NEIGHBOURS_TRIED_EACH_SIDE && !context.budget.IsSpent();) {
        --it;
        ++tried;
        const std::optional<uint64_t> at = newPlaceOf(*it);
        if (!at)
            continue;
        ++found;
        order.holdsAnother = order.holdsAnother || *at == candidate;
        (*at < candidate && Consistent(place, candidate, *it, *at) ? order.beforeAgree
                                                                   : order.beforeDisagree)++;
    }
    found = tried = 0;
    for (auto it = from; it != entries.end() && found < NEIGHBOURS_EACH_SIDE &&
                         tried < NEIGHBOURS_TRIED_EACH_SIDE && !context.budget.IsSpent();
         ++it) {
        if (*it == place)
            continue;
        ++tried;
        const std::optional<uint64_t> at = newPlaceOf(*it);
        if (!at)
            continue;
        ++found;
        order.holdsAnother = order.holdsAnother || *at == candidate;
        (*at > candidate && Consistent(place, candidate, *it, *at) ? order.afterAgree
                                                                   : order.afterDisagree)++;
    }
    order.agree = order.beforeAgree + order.afterAgree;
    order.disagree = order.beforeDisagree + order.afterDisagree;
    return order;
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
