#include "cli/PatternCheck.h"

#include "cli/TargetHeaders.h"
#include "platform/TextCodec.h"

#include <cinttypes>
#include <cstdio>

namespace {

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08" PRIX64, value);
    return text;
}

} // namespace

CPatternCheck CheckReport(const SearchOutcome& outcome,
                          const CResult<CExecutableImage, CImageFailure>& headers) {
    CPatternCheck check;
    check.allFound = true;
    check.allUnique = true;
    const CExecutableImage unmapped;
    const CExecutableImage& image = headers ? *headers : unmapped;
    bool anyFound = false;
    const CSearchDetails& details = DetailsOf(outcome);
    for (const CPatternFinding& finding : details.findings) {
        const CValueEntry& entry = details.entries[static_cast<size_t>(finding.entry)];
        std::string line = Cp932ToUtf8(entry.GetName()) + "\t";
        switch (finding.state) {
        case PatternState::Shadowed:
            line += "-\tshadowed: line " + std::to_string(details.entryLines[finding.entry]) +
                    " repeats the name of the entry at line " +
                    std::to_string(details.entryLines[finding.shadowedBy]) +
                    ", which a search uses";
            check.allUnique = false;
            break;
        case PatternState::Bad:
            line += "-\tbad pattern";
            check.allFound = false;
            break;
        case PatternState::NotFound:
            line += "-\tnot found";
            check.allFound = false;
            break;
        case PatternState::Found:
            line += Hex(finding.offset);
            if (finding.next) {
                line += "\tambiguous: also at " + Hex(*finding.next);
                check.allUnique = false;
            } else {
                line += "\tok";
            }
            line += CheckAddressColumn(image, finding.offset);
            anyFound = true;
            break;
        }
        check.report += line + "\n";
    }
    // Why the lines above have no address column, where they would have had one.
    if (!headers && anyFound)
        check.report += "addresses not shown: " + headers.Error().Message() + "\n";
    if (!check.allFound)
        check.allUnique = false;
    return check;
}
