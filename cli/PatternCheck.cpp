#include "cli/PatternCheck.h"

#include "cli/TargetHeaders.h"
#include "engine/ImageFailureText.h"
#include "image/SectionName.h"
#include "messages/MessageCatalog.h"
#include "platform/HexText.h"
#include "platform/TextCodec.h"

#include <cinttypes>
#include <cstdio>

namespace {

// A message of several lines on one line of the report.
std::string OneLine(std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            continue;
        out += text[i] == '\n' ? std::string("; ") : std::string(1, text[i]);
    }
    return out;
}

} // namespace

CPatternCheck CheckReport(const SearchOutcome& outcome,
                          const CResult<CExecutableImage, CImageFailure>& headers,
                          Language language) {
    CPatternCheck check;
    check.allFound = true;
    check.allUnique = true;
    if (DetailsOf(outcome).syntax >= 2)
        check.report += "syntax 2\n";
    const CExecutableImage unmapped;
    const CExecutableImage& image = headers ? *headers : unmapped;
    bool anyFound = false;
    bool anyNearest = false;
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
            if (finding.nearest) {
                line += "\t" + NearestText(*finding.nearest, language) +
                        CheckAddressColumn(image, finding.nearest->offset) + "\t" +
                        MarkedBytes(*finding.nearest);
                anyNearest = true;
            }
            check.allFound = false;
            break;
        case PatternState::NoSection:
            line += "-\tno section named " + PrintableSectionName(entry.GetSection());
            check.allFound = false;
            break;
        case PatternState::Found:
            line += Hex(finding.offset, 8);
            if (finding.next) {
                line += "\tambiguous: also at " + Hex(*finding.next, 8);
                check.allUnique = false;
            } else {
                line += "\tok";
            }
            line += CheckAddressColumn(image, finding.offset);
            if (finding.foundBy > 0)
                line += "\twarning: VALUE not found, FALLBACK " + std::to_string(finding.foundBy) +
                        " found it";
            anyFound = true;
            break;
        }
        check.report += line + "\n";
    }
    // What to do about a pattern that an update broke.
    if (anyNearest)
        check.report += Cp932ToUtf8(FormatMessage(MessageId::CheckRepairHint, language)) + "\n";
    // Why the lines above have no address column, where they would have had one.
    if (!headers && (anyFound || anyNearest))
        check.report +=
            Cp932ToUtf8(FormatMessage(MessageId::CheckAddressesNotShown, language,
                                      {ImageFailureMessage(headers.Error(), language)})) +
            "\n";
    for (const CExpectationFinding& expectation : details.expectations) {
        const CValueEntry& entry = details.entries[static_cast<size_t>(expectation.entry)];
        std::string line = Cp932ToUtf8(entry.GetName()) + "\texpect\t";
        switch (expectation.state) {
        case ExpectationState::Holds:
            line += "holds (" + Hex(expectation.value, 8) + ")";
            break;
        case ExpectationState::Fails:
            line += "FAILED: EXPECT is 0";
            check.allExpected = false;
            break;
        case ExpectationState::Unchecked:
            line += "FAILED: not evaluated: " +
                    OneLine(Cp932ToUtf8(UncheckedExpectationText(expectation, entry, language)));
            check.allExpected = false;
            break;
        }
        check.report += line + "\n";
    }
    if (!check.allFound)
        check.allUnique = false;
    return check;
}
