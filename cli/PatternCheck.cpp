#include "cli/PatternCheck.h"

#include "definition/Definition.h"
#include "platform/File.h"
#include "platform/FileImage.h"
#include "platform/TextCodec.h"
#include "scan/Pattern.h"

#include <cinttypes>
#include <cstdio>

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
    return !definition.Parse(text);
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
    CFileImage image;
    image.Load(target);

    check.ready = true;
    check.allFound = true;
    check.allUnique = true;
    CPattern pattern;
    for (int i = 0; i < definition.GetEntryCount(); ++i) {
        const CValueEntry& entry = definition.GetEntry(i);
        if (entry.GetType() != EntryType::PATTERN)
            continue;
        std::string line = Cp932ToUtf8(entry.GetName()) + "\t";
        uint64_t offset = 0;
        if (!CompilePattern(entry.GetText(), pattern)) {
            line += "-\tbad pattern";
            check.allFound = false;
        } else if (!FindPattern(image.Data(), image.Size(), pattern, entry.GetStart(),
                                entry.IsForward(), offset)) {
            line += "-\tnot found";
            check.allFound = false;
        } else {
            line += Hex(offset);
            // A second match further on in the same direction makes the value doubtful.
            uint64_t second = 0;
            bool ambiguous = false;
            if (entry.IsForward()) {
                ambiguous =
                    offset + pattern.Length() < image.Size() &&
                    FindPattern(image.Data(), image.Size(), pattern, offset + 1, true, second) &&
                    second > offset;
            } else if (offset > 0) {
                ambiguous =
                    FindPattern(image.Data(), image.Size(), pattern, offset - 1, false, second);
            }
            if (ambiguous) {
                line += "\tambiguous: also at " + Hex(second);
                check.allUnique = false;
            } else {
                line += "\tok";
            }
        }
        check.report += line + "\n";
    }
    if (!check.allFound)
        check.allUnique = false;
    // A target that shrank while mapped read as zeros: report the failed read instead.
    image.CheckIntact();
    return check;
}
