#include "cli/PatternCheck.h"

#include "cli/TargetHeaders.h"
#include "definition/Definition.h"
#include "platform/File.h"
#include "platform/TextCodec.h"
#include "scan/Pattern.h"
#include "scan/StreamPatternSearch.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

namespace {

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08" PRIX64, value);
    return text;
}

bool ReadDefinition(const std::string& path, CDefinition& definition) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return false;
    const uint64_t length = file.GetLength();
    std::string text(static_cast<size_t>(length), '\0');
    text.resize(static_cast<size_t>(file.Read(text.data(), length)));
    // The reader's own message is left to the full run that follows.
    return static_cast<bool>(definition.Parse(text));
}

} // namespace

CPatternCheck CheckPatterns(const std::string& definitionPath, const std::string& targetPath) {
    CPatternCheck check;
    CDefinition definition;
    if (!ReadDefinition(definitionPath, definition))
        return check;
    CFile target;
    if (!target.Open(targetPath, CFile::modeRead | CFile::shareDenyNone))
        return check;
    const uint64_t size = target.GetLength();
    target.AdviseSequential();
    const auto read = [&target](uint64_t offset, unsigned char* buffer, size_t count) {
        target.ReadExactlyAt(offset, buffer, count);
    };
    CResult<CExecutableImage, CImageFailure> loaded = LoadTargetHeaders(targetPath);
    const CExecutableImage headers = loaded ? std::move(*loaded) : CExecutableImage();
    bool anyFound = false;

    check.ready = true;
    check.allFound = true;
    check.allUnique = true;

    // Every first match in one shared pass, then every second match in another.
    struct CChecked {
        const CValueEntry* entry = nullptr;
        bool compiled = false;
        CPattern pattern;
        size_t first = 0, second = 0; // query indexes
        bool hasSecond = false;
    };
    std::vector<CChecked> checked;
    CStreamPatternSearch firsts(size, read);
    for (int i = 0; i < definition.GetEntryCount(); ++i) {
        const CValueEntry& entry = definition.GetEntry(i);
        if (entry.GetType() != EntryType::PATTERN)
            continue;
        CChecked c;
        c.entry = &entry;
        c.compiled = CompilePattern(entry.GetText(), c.pattern);
        if (c.compiled)
            c.first = firsts.Add(c.pattern, entry.GetStart(), entry.IsForward());
        checked.push_back(std::move(c));
    }
    firsts.Run();

    // A second match further on in the same direction makes the value doubtful.
    CStreamPatternSearch seconds(size, read);
    for (CChecked& c : checked) {
        if (!c.compiled || !firsts.IsFound(c.first))
            continue;
        const uint64_t offset = firsts.GetOffset(c.first);
        if (c.entry->IsForward() ? offset + c.pattern.Length() < size : offset > 0) {
            c.hasSecond = true;
            c.second = c.entry->IsForward() ? seconds.Add(c.pattern, offset + 1, true)
                                            : seconds.Add(c.pattern, offset - 1, false);
        }
    }
    seconds.Run();

    for (const CChecked& c : checked) {
        std::string line = Cp932ToUtf8(c.entry->GetName()) + "\t";
        if (!c.compiled) {
            line += "-\tbad pattern";
            check.allFound = false;
        } else if (!firsts.IsFound(c.first)) {
            line += "-\tnot found";
            check.allFound = false;
        } else {
            line += Hex(firsts.GetOffset(c.first));
            if (c.hasSecond && seconds.IsFound(c.second)) {
                line += "\tambiguous: also at " + Hex(seconds.GetOffset(c.second));
                check.allUnique = false;
            } else {
                line += "\tok";
            }
            line += CheckAddressColumn(headers, firsts.GetOffset(c.first));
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
