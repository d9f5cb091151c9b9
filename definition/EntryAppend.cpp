#include "definition/EntryAppend.h"

#include "definition/Definition.h"
#include "definition/TextRules.h"
#include "messages/MessageCatalog.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The text up to its first NUL byte, where a definition ends.
std::string_view DefinitionText(std::string_view text) {
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

// The entries' lines with the definition's line ends, the last one ended too.
std::string WithLineEnds(std::string_view entries, bool crlf) {
    std::string out;
    for (size_t pos = 0; pos < entries.size();) {
        size_t end = entries.find('\n', pos);
        if (end == std::string_view::npos)
            end = entries.size();
        std::string_view line = entries.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out.append(line);
        out += crlf ? "\r\n" : "\n";
        pos = end + 1;
    }
    return out;
}

bool SameEntries(const CDefinition& a, const CDefinition& b, int count) {
    for (int i = 0; i < count; ++i) {
        const CValueEntry& x = a.GetEntry(i);
        const CValueEntry& y = b.GetEntry(i);
        if (x.GetName() != y.GetName() || x.GetType() != y.GetType() ||
            x.GetText() != y.GetText() || x.GetStart() != y.GetStart() ||
            x.GetLength() != y.GetLength() || x.IsForward() != y.IsForward())
            return false;
    }
    return true;
}

// The start of the last line that is a [FORMAT] header, where the text ends inside it.
std::optional<size_t> LastFormatHeader(std::string_view text) {
    std::optional<size_t> found;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        if (EqualsIgnoreCase(line, "[FORMAT]"))
            found = pos;
        pos = end + 1;
    }
    return found;
}

} // namespace

std::string CEntryAppendFailure::Message(Language language) const {
    switch (error) {
    case EntryAppendError::Unreadable:
        return FormatMessage(MessageId::AppendUnreadable, language);
    case EntryAppendError::BadEntries:
        return FormatMessage(MessageId::AppendBadEntries, language);
    case EntryAppendError::NameTaken:
        return FormatMessage(MessageId::AppendNameTaken, language, {name});
    case EntryAppendError::WouldChangeRest:
        break;
    }
    return FormatMessage(MessageId::AppendWouldChangeRest, language);
}

CResult<std::string, CEntryAppendFailure> AppendEntries(std::string_view text,
                                                        std::string_view entries) {
    text = DefinitionText(text);
    CDefinition before;
    if (!before.Parse(text))
        return Failure(CEntryAppendFailure{EntryAppendError::Unreadable, {}});
    CDefinition added;
    if (!added.Parse(entries) || added.GetEntryCount() == 0)
        return Failure(CEntryAppendFailure{EntryAppendError::BadEntries, {}});
    for (int i = 0; i < added.GetEntryCount(); ++i) {
        for (int j = 0; j < before.GetEntryCount(); ++j) {
            if (EqualsIgnoreCase(added.GetEntry(i).GetName(), before.GetEntry(j).GetName()))
                return Failure(
                    CEntryAppendFailure{EntryAppendError::NameTaken, added.GetEntry(i).GetName()});
        }
    }
    const bool crlf =
        text.find("\r\n") != std::string_view::npos || text.find('\n') == std::string_view::npos;
    const std::string lines = WithLineEnds(entries, crlf);
    const std::string lineEnd = crlf ? "\r\n" : "\n";

    std::vector<std::string> candidates;
    std::string atEnd(text);
    if (!atEnd.empty() && atEnd.back() != '\n')
        atEnd += lineEnd;
    candidates.push_back(atEnd + lines);
    if (const std::optional<size_t> header = LastFormatHeader(text)) {
        std::string inserted(text.substr(0, *header));
        inserted += lines;
        inserted.append(text.substr(*header));
        candidates.push_back(std::move(inserted));
    }
    for (const std::string& candidate : candidates) {
        CDefinition after;
        if (!after.Parse(candidate))
            continue;
        if (after.GetFormat() != before.GetFormat() ||
            after.GetEntryCount() != before.GetEntryCount() + added.GetEntryCount() ||
            !SameEntries(before, after, before.GetEntryCount()))
            continue;
        bool newOnes = true;
        for (int i = 0; i < added.GetEntryCount(); ++i) {
            const CValueEntry& x = added.GetEntry(i);
            const CValueEntry& y = after.GetEntry(before.GetEntryCount() + i);
            newOnes = newOnes && x.GetName() == y.GetName() && x.GetText() == y.GetText();
        }
        if (newOnes)
            return candidate;
    }
    return Failure(CEntryAppendFailure{EntryAppendError::WouldChangeRest, {}});
}
