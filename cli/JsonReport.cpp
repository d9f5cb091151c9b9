/*
 * Renders the outcome of one search as a JSON object on a single line, built by hand in one
 * string. Which keys appear depends on the status and on what the outcome holds, so readers of the
 * output must allow for absent ones. Text goes through AppendString, which quotes and escapes it;
 * entry names and the result text are first converted from CP932. AppendJsonString offers the same
 * quoting to other code.
 */
#include "cli/JsonReport.h"

#include "cli/TerminalText.h"
#include "image/SectionName.h"
#include "platform/TextCodec.h"
#include "platform/Utf8Sequence.h"

#include <cstdio>

namespace {

// A JSON string; a byte that starts no well-formed UTF-8 sequence becomes U+FFFD, so
// that the output is valid UTF-8 whatever the text held.
void AppendString(std::string& out, std::string_view utf8) {
    out.push_back('"');
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        unsigned char b = static_cast<unsigned char>(c);
        // Bytes from 0x80 up need no JSON escape: a well-formed sequence is copied whole, while a
        // bad byte is replaced alone and reading resumes at the very next one.
        if (b >= 0x80) {
            const size_t length = Utf8SequenceLength(utf8.substr(i));
            if (length == 0) {
                out += "\xEF\xBF\xBD";
            } else {
                out.append(utf8.substr(i, length));
                // The loop's own ++i adds the last step: a three-byte sequence at index 5 moves i
                // to 7 here and to 8 for the next round.
                i += length - 1;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

// Null for NONE, which the report writes as a JSON null rather than a string.
const char* TypeName(EntryType type) {
    switch (type) {
    case EntryType::PATTERN:
        return "PATTERN";
    case EntryType::OFFSET:
        return "OFFSET";
    case EntryType::REFERENCE:
        return "REFERENCE";
    case EntryType::VALUE:
        return "VALUE";
    case EntryType::NONE:
        break;
    }
    return nullptr;
}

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

} // namespace

std::string JsonReport(const std::string& targetPath, const SearchOutcome& outcome,
                       Language language, const CExecutableImage& headers) {
    std::string out = "{\"target\":";
    AppendString(out, targetPath);
    out += ",\"status\":";
    AppendString(out, StatusName(outcome.status));
    // A failed run still reports the size, but the md5 is written for Ok alone.
    if (outcome.status == SearchStatus::Ok || outcome.status == SearchStatus::RunFailed) {
        out += ",\"size\":" + std::to_string(outcome.targetSize);
    }
    if (outcome.status == SearchStatus::Ok) {
        out += ",\"md5\":";
        AppendString(out, outcome.targetMd5);
    }
    // This does not depend on the status: a failed search lists its entries too if the outcome
    // carries them.
    if (!outcome.entries.empty()) {
        out += ",\"entries\":[";
        bool first = true;
        for (const CValueEntry& entry : outcome.entries) {
            if (!first)
                out.push_back(',');
            first = false;
            out += "{\"name\":";
            AppendString(out, Cp932ToUtf8(entry.GetName()));
            out += ",\"type\":";
            const char* type = TypeName(entry.GetType());
            if (type)
                AppendString(out, type);
            else
                out += "null";
            out += ",\"value\":";
            if (entry.IsResolved()) {
                char hex[24];
                std::snprintf(hex, sizeof hex, "0x%016llX",
                              static_cast<unsigned long long>(entry.GetValue()));
                // The hex string keeps the full value for JSON readers that hold numbers as
                // doubles, which are exact only up to 2^53. The value 0x1234 gives 4660 and
                // "0x0000000000001234".
                out += std::to_string(entry.GetValue()) + ",\"hex\":\"" + hex + "\"";
            } else {
                out += "null";
            }
            // Only a resolved PATTERN entry has its value taken as a file offset to be mapped
            // through the headers.
            if (entry.GetType() == EntryType::PATTERN && entry.IsResolved()) {
                std::optional<uint64_t> rva = headers.OffsetToRva(entry.GetValue());
                std::optional<uint64_t> va = headers.OffsetToVa(entry.GetValue());
                // The three address keys appear together or not at all; section is null when the
                // offset has addresses but no section is found for it.
                if (rva && va) {
                    const CImageSection* section = headers.SectionAtOffset(entry.GetValue());
                    out += ",\"section\":";
                    if (section)
                        AppendString(out, PrintableSectionName(section->name));
                    else
                        out += "null";
                    out += ",\"rva\":" + std::to_string(*rva) + ",\"va\":" + std::to_string(*va);
                }
            }
            out.push_back('}');
        }
        out.push_back(']');
    }
    if (outcome.status == SearchStatus::Ok) {
        out += ",\"result\":";
        AppendString(out, Cp932ToUtf8(outcome.resultText));
    } else {
        out += ",\"error\":";
        AppendString(out, ToTerminalText(OutcomeMessage(outcome, language)));
        out += ",\"code\":";
        const std::string_view code = OutcomeCode(outcome);
        // An empty code becomes null, so the key is present for every status but Ok.
        if (code.empty())
            out += "null";
        else
            AppendString(out, code);
    }
    out += "}\n";
    return out;
}

void AppendJsonString(std::string& out, std::string_view utf8) {
    AppendString(out, utf8);
}
