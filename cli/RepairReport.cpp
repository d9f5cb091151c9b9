#include "cli/RepairReport.h"

#include "cli/JsonReport.h"
#include "definition/TextRules.h"
#include "messages/MessageCatalog.h"
#include "platform/HexText.h"
#include "platform/TextCodec.h"
#include "signature/RepairRefusalText.h"

#include <cinttypes>
#include <cstdio>

namespace {

std::string Place(const CExecutableImage& image, uint64_t offset) {
    std::string text = Hex(offset, 8);
    if (std::optional<uint64_t> rva = image.OffsetToRva(offset))
        text += " rva:" + Hex(*rva, 8);
    return text;
}

// A probability or a score, with as many decimals.
std::string Decimal(double value, int decimals) {
    char text[24];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The calibrated confidence to three decimals (a share measured over thousands of places);
// the score it comes from to four, so that the calibration can be derived again from it.
std::string Confidence(double confidence) {
    return Decimal(confidence, 3);
}

// Returns the first match without regard to case, so PATTERN entries with the same name share one
// result.
const CRepairResult* ResultFor(const CRepairReportInput& input, const std::string& name) {
    for (const CRepairResult& result : *input.results) {
        if (EqualsIgnoreCase(result.name, name))
            return &result;
    }
    return nullptr;
}

// Null stands for no new run, a list that ends before this index, or an entry without a value; the
// reports treat these alike.
const CValueEntry* NewEntry(const CRepairReportInput& input, size_t index) {
    if (!input.newEntries || index >= input.newEntries->size())
        return nullptr;
    const CValueEntry& entry = (*input.newEntries)[index];
    return entry.IsResolved() ? &entry : nullptr;
}

// Begins with a comma, so a member must already have been written. Numbers are decimal, unlike in
// the text report: 0x400 becomes 1024.
void AppendOptional(std::string& out, const char* key, std::optional<uint64_t> value) {
    out += ",\"";
    out += key;
    out += "\":";
    out += value ? std::to_string(*value) : "null";
}

// A label of the report in its language (UTF-8).
std::string Label(MessageId id, Language language,
                  std::initializer_list<std::string_view> details = {}) {
    return Cp932ToUtf8(FormatMessage(id, language, details));
}

} // namespace

std::string RepairReportText(const CRepairReportInput& input) {
    std::string out;
    for (const CRepairResult& result : *input.results) {
        out += Cp932ToUtf8(result.name) + "\t" + RepairStatusName(result.status) + "\t" +
               RepairMethodName(result.method) + "\t" + Confidence(result.confidence) + "\told " +
               Place(*input.oldImage, result.oldOffset);
        if (result.newOffset) {
            out += "\tnew " + Place(*input.newImage, *result.newOffset) + "\t" + result.pattern;
            if (result.status == RepairStatus::Repaired && !result.uniqueInBoth)
                out += "\t" + Label(MessageId::RepairReportUniqueInNewOnly, input.language);
        } else {
            out += "\tnew -";
            if (result.candidate)
                out += "\t" + Label(MessageId::RepairReportBestCandidate, input.language,
                                    {Place(*input.newImage, *result.candidate)});
            if (result.refusal != RepairRefusal::None)
                out += "\t" + Cp932ToUtf8(RepairRefusalMessage(result, input.language));
            for (const std::string& more : {RepairOtherCandidatesText(result, input.language),
                                            RepairDifferingBytesText(result, input.language)}) {
                if (!more.empty())
                    out += "\t" + Cp932ToUtf8(more);
            }
        }
        out += "\n";
    }
    out += Label(MessageId::RepairReportValuesHeading, input.language) + "\n";
    for (size_t k = 0; k < input.oldEntries->size(); ++k) {
        const CValueEntry& entry = (*input.oldEntries)[k];
        const CValueEntry* now = NewEntry(input, k);
        out += Cp932ToUtf8(entry.GetName()) + "\t" +
               (entry.IsResolved() ? Hex(entry.GetValue(), 8) : std::string("-")) + "\t" +
               (now ? Hex(now->GetValue(), 8) : std::string("-")) + "\n";
    }
    return out;
}

std::string RepairReportJson(const CRepairReportInput& input) {
    std::string out;
    for (size_t k = 0; k < input.oldEntries->size(); ++k) {
        const CValueEntry& entry = (*input.oldEntries)[k];
        const CRepairResult* result =
            entry.GetType() == EntryType::PATTERN ? ResultFor(input, entry.GetName()) : nullptr;
        out += "{\"name\":";
        AppendJsonString(out, Cp932ToUtf8(entry.GetName()));
        out += ",\"type\":";
        AppendJsonString(out, entry.GetType() == EntryType::PATTERN ? "PATTERN" : "expression");
        out += ",\"status\":";
        AppendJsonString(out, result ? RepairStatusName(result->status) : "kept");
        out += ",\"method\":";
        AppendJsonString(out, result ? RepairMethodName(result->method) : "computed");
        out += ",\"confidence\":" + (result ? Confidence(result->confidence) : std::string("null"));
        out += ",\"score\":" + (result ? Decimal(result->score, 4) : std::string("null"));
        AppendOptional(out, "old_offset", result ? std::optional(result->oldOffset) : std::nullopt);
        AppendOptional(out, "new_offset", result ? result->newOffset : std::nullopt);
        if (result) {
            AppendOptional(out, "old_rva", input.oldImage->OffsetToRva(result->oldOffset));
            AppendOptional(out, "new_rva",
                           result->newOffset ? input.newImage->OffsetToRva(*result->newOffset)
                                             : std::nullopt);
            AppendOptional(out, "candidate", result->candidate);
            out += ",\"pattern\":";
            AppendJsonString(out, result->pattern);
            out += std::string(",\"unique_in_both\":") + (result->uniqueInBoth ? "true" : "false");
            if (result->refusal != RepairRefusal::None) {
                out += ",\"detail\":";
                AppendJsonString(out, Cp932ToUtf8(RepairRefusalMessage(*result, input.language)));
                out += ",\"refusal\":";
                AppendJsonString(out, RepairRefusalCode(result->refusal));
                out += ",\"other_candidates\":[";
                for (size_t k = 0; k < result->otherCandidates.size(); ++k)
                    out += (k ? ",{\"offset\":" : "{\"offset\":") +
                           std::to_string(result->otherCandidates[k].first) +
                           ",\"score\":" + Decimal(result->otherCandidates[k].second, 2) + "}";
                out += "],\"differing_bytes\":[";
                for (size_t k = 0; k < result->differingBytes.size(); ++k)
                    out += (k ? "," : "") + std::to_string(result->differingBytes[k]);
                out += "]";
            }
        } else {
            out += ",\"pattern\":null";
        }
        AppendOptional(out, "old_value",
                       entry.IsResolved() ? std::optional(entry.GetValue()) : std::nullopt);
        const CValueEntry* now = NewEntry(input, k);
        AppendOptional(out, "new_value", now ? std::optional(now->GetValue()) : std::nullopt);
        out += "}\n";
    }
    return out;
}
