#include "cli/JsonReport.h"

#include "cli/TerminalText.h"
#include "emit/QuotedString.h"
#include "image/SectionName.h"
#include "platform/HexText.h"
#include "platform/TextCodec.h"

#include <cstdio>

namespace {

// These words are part of the output format: changing one changes what readers of the JSON have to
// match.
const char* StatusName(SearchStatus status) {
    switch (status) {
    case SearchStatus::Ok:
        return "ok";
    case SearchStatus::PathNotFound:
        return "path-not-found";
    case SearchStatus::OpenFailed:
        return "open-failed";
    case SearchStatus::BadDefinition:
        return "bad-definition";
    case SearchStatus::RunFailed:
        return "run-failed";
    }
    return "unknown";
}

// The section, RVA and VA of an offset, when the headers map it.
void AppendPlace(std::string& out, const CExecutableImage& headers, uint64_t offset) {
    std::optional<uint64_t> rva = headers.OffsetToRva(offset);
    std::optional<uint64_t> va = headers.OffsetToVa(offset);
    if (!rva || !va)
        return;
    const CImageSection* section = headers.SectionAtOffset(offset);
    out += ",\"section\":";
    if (section)
        AppendQuotedString(out, PrintableSectionName(section->name));
    else
        out += "null";
    out += ",\"rva\":" + std::to_string(*rva) + ",\"va\":" + std::to_string(*va);
}

void AppendNearest(std::string& out, const CExecutableImage& headers,
                   const CNearestCandidate& nearest) {
    out += ",\"nearest\":{\"offset\":" + std::to_string(nearest.offset) + ",\"hex\":\"" +
           Hex(nearest.offset, 16) + "\"";
    AppendPlace(out, headers, nearest.offset);
    out += ",\"matched\":" + std::to_string(nearest.matched) +
           ",\"fixed\":" + std::to_string(nearest.fixed) + ",\"bytes\":\"";
    for (size_t k = 0; k < nearest.bytes.size(); ++k)
        out += (k == 0 ? "" : " ") + HexDigits(nearest.bytes[k], 2);
    out += "\",\"differs\":[";
    bool first = true;
    for (size_t k = 0; k < nearest.differs.size(); ++k) {
        if (!nearest.differs[k])
            continue;
        if (!first)
            out.push_back(',');
        first = false;
        out += std::to_string(k);
    }
    out += "]}";
}

} // namespace

std::string JsonReport(const std::string& targetPath, const SearchOutcome& outcome,
                       Language language, const CExecutableImage& headers,
                       const std::optional<CJsonProcess>& process) {
    std::string out = "{\"target\":";
    AppendQuotedString(out, targetPath);
    const SearchStatus status = StatusOf(outcome);
    const CSearchDetails& details = DetailsOf(outcome);
    if (process) {
        char base[24];
        std::snprintf(base, sizeof base, "0x%016llX",
                      static_cast<unsigned long long>(process->base));
        out += ",\"pid\":" + std::to_string(process->pid) + ",\"base\":\"" + base +
               "\",\"unreadable\":" + std::to_string(process->unreadable);
    }
    out += ",\"status\":";
    AppendQuotedString(out, StatusName(status));
    if (status == SearchStatus::Ok || status == SearchStatus::RunFailed) {
        out += ",\"size\":" + std::to_string(details.targetSize);
    }
    if (status == SearchStatus::Ok) {
        out += ",\"md5\":";
        AppendQuotedString(out, details.targetMd5);
    }
    if (!details.entries.empty()) {
        out += ",\"entries\":[";
        bool first = true;
        for (const CValueEntry& entry : details.entries) {
            if (!first)
                out.push_back(',');
            first = false;
            out += "{\"name\":";
            AppendQuotedString(out, Cp932ToUtf8(entry.GetName()));
            out += ",\"type\":";
            const char* type = EntryTypeName(entry.GetType());
            if (type)
                AppendQuotedString(out, type);
            else
                out += "null";
            out += ",\"value\":";
            if (entry.IsResolved()) {
                out += std::to_string(entry.GetValue()) + ",\"hex\":\"" +
                       Hex(entry.GetValue(), 16) + "\"";
            } else {
                out += "null";
            }
            if (entry.GetType() == EntryType::PATTERN && entry.IsResolved())
                AppendPlace(out, headers, entry.GetValue());
            // Which pattern found it, in the second syntax: "VALUE" or "FALLBACK k".
            if (details.syntax >= 2 && entry.GetType() == EntryType::PATTERN &&
                entry.IsResolved()) {
                out += ",\"foundBy\":";
                AppendQuotedString(out, entry.GetFoundBy() == 0
                                            ? std::string("VALUE")
                                            : "FALLBACK " + std::to_string(entry.GetFoundBy()));
            }
            out.push_back('}');
        }
        out.push_back(']');
    }
    if (status == SearchStatus::Ok) {
        out += ",\"result\":";
        AppendQuotedString(out, Cp932ToUtf8(outcome->resultText));
    } else {
        out += ",\"error\":";
        AppendQuotedString(out, ToTerminalText(OutcomeMessage(outcome, language)));
        out += ",\"code\":";
        const std::string_view code = OutcomeCode(outcome);
        if (code.empty())
            out += "null";
        else
            AppendQuotedString(out, code);
        // Where the pattern not found comes nearest, and which of its bytes differ there.
        if (outcome.Error().failure.nearest)
            AppendNearest(out, headers, *outcome.Error().failure.nearest);
    }
    out += "}\n";
    return out;
}

void AppendJsonString(std::string& out, std::string_view utf8) {
    AppendQuotedString(out, utf8);
}
