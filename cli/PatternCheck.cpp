#include "cli/PatternCheck.h"

#include "cli/TargetHeaders.h"
#include "definition/Definition.h"
#include "definition/TextRules.h"
#include "platform/File.h"
#include "platform/TextCodec.h"
#include "scan/Pattern.h"
#include "scan/StreamPatternSearch.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

namespace {

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08" PRIX64, value);
    return text;
}

bool ReadDefinition(const std::string& path, CDefinition& definition, std::string& text) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return false;
    const uint64_t length = file.GetLength();
    text.assign(static_cast<size_t>(length), '\0');
    text.resize(static_cast<size_t>(file.Read(text.data(), length)));
    // The reader's own message is left to the full run that follows.
    return static_cast<bool>(definition.Parse(text));
}

// The line number (from 1) of every entry's section header, in entry order: the text
// is split as the reader splits it and read again line by line.
std::vector<int> EntryLines(std::string_view text) {
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    const bool crMode =
        text.find('\r') != std::string_view::npos || text.find('\n') == std::string_view::npos;
    const char lineEnd = crMode ? '\r' : '\n';
    const size_t skip = crMode ? 2 : 1;
    CDefinition reader;
    std::vector<int> lines;
    int lineNumber = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find(lineEnd, pos);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        ++lineNumber;
        if (!reader.ParseLine(text.substr(pos, end - pos)))
            break;
        if (static_cast<size_t>(reader.GetEntryCount()) > lines.size())
            lines.push_back(lineNumber);
        if (last)
            break;
        pos = end + skip;
    }
    return lines;
}

// For every entry, the index of the earlier entry of the same name (ASCII case folded,
// as a search compares names) that a search finds instead of it; -1 for the first of
// a name.
std::vector<int> ShadowingEntries(const CDefinition& definition) {
    std::map<std::string, int> firstOfName;
    std::vector<int> winners;
    for (int i = 0; i < definition.GetEntryCount(); ++i) {
        std::string key = definition.GetEntry(i).GetName();
        for (char& c : key)
            c = FoldAsciiCase(c);
        const auto [at, added] = firstOfName.emplace(std::move(key), i);
        winners.push_back(added ? -1 : at->second);
    }
    return winners;
}

std::string LineText(const std::vector<int>& lines, int index) {
    return static_cast<size_t>(index) < lines.size() ? std::to_string(lines[index]) : "?";
}

} // namespace

CPatternCheck CheckPatterns(const std::string& definitionPath, const std::string& targetPath,
                            const CImageReading& reading) {
    CPatternCheck check;
    CDefinition definition;
    std::string text;
    if (!ReadDefinition(definitionPath, definition, text))
        return check;
    const std::vector<int> winners = ShadowingEntries(definition);
    const std::vector<int> lines = EntryLines(text);
    CFile target;
    if (!target.Open(targetPath, CFile::modeRead | CFile::shareDenyNone))
        return check;
    const uint64_t size = target.GetLength();
    target.AdviseSequential();
    const auto read = [&target](uint64_t offset, unsigned char* buffer, size_t count) {
        target.ReadExactlyAt(offset, buffer, count);
    };
    CResult<CExecutableImage, CImageFailure> loaded = LoadTargetHeaders(targetPath, reading);
    const CExecutableImage headers = loaded ? std::move(*loaded) : CExecutableImage();
    bool anyFound = false;

    check.ready = true;
    check.allFound = true;
    check.allUnique = true;

    // Every first match and the next one after it in its direction, all in one shared
    // pass: a second match makes the value doubtful.
    struct CChecked {
        const CValueEntry* entry = nullptr;
        int index = 0;
        bool compiled = false;
        CPattern pattern;
        size_t query = 0;
    };
    std::vector<CChecked> checked;
    CStreamPatternSearch search(size, read);
    for (int i = 0; i < definition.GetEntryCount(); ++i) {
        const CValueEntry& entry = definition.GetEntry(i);
        // A shadowed entry is never searched: its line says which one is.
        if (entry.GetType() != EntryType::PATTERN && winners[i] < 0)
            continue;
        CChecked c;
        c.entry = &entry;
        c.index = i;
        if (winners[i] >= 0) {
            checked.push_back(std::move(c));
            continue;
        }
        c.compiled = CompilePattern(entry.GetText(), c.pattern);
        if (c.compiled)
            c.query = search.Add(c.pattern, entry.GetStart(), entry.IsForward(), 2);
        checked.push_back(std::move(c));
    }
    search.Run();

    for (const CChecked& c : checked) {
        std::string line = Cp932ToUtf8(c.entry->GetName()) + "\t";
        if (const int winner = winners[c.index]; winner >= 0) {
            line += "-\tshadowed: line " + LineText(lines, c.index) +
                    " repeats the name of the entry at line " + LineText(lines, winner) +
                    ", which a search uses";
            check.allUnique = false;
        } else if (!c.compiled) {
            line += "-\tbad pattern";
            check.allFound = false;
        } else if (!search.IsFound(c.query)) {
            line += "-\tnot found";
            check.allFound = false;
        } else {
            line += Hex(search.GetOffset(c.query));
            if (search.GetMatchCount(c.query) > 1) {
                line += "\tambiguous: also at " + Hex(search.GetOffset(c.query, 1));
                check.allUnique = false;
            } else {
                line += "\tok";
            }
            line += CheckAddressColumn(headers, search.GetOffset(c.query));
            anyFound = true;
        }
        check.report += line + "\n";
    }
    // Why the lines above have no address column, where they would have had one.
    if (!loaded && anyFound)
        check.report += "addresses not shown: " + loaded.Error().Message() + "\n";
    if (!check.allFound)
        check.allUnique = false;
    return check;
}
