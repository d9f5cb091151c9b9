#include "ui/presenter/CheckPresenter.h"

#include "engine/CheckFindingText.h"
#include "image/SectionName.h"
#include "image/TargetHeaders.h"
#include "messages/MessageCatalog.h"
#include "platform/HexText.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <memory>

namespace {

// The entry's type as its TYPE line writes it.
std::string TypeOf(const CValueEntry& entry) {
    const char* name = EntryTypeName(entry.GetType());
    return name ? name : "-";
}

} // namespace

CToolLayout CCheckPresenter::Layout() const {
    return {MessageId::CheckCaption,
            {},
            true,
            {{ToolCommand::Repair, MessageId::RepairEntryButton},
             {ToolCommand::Copy, MessageId::CopyButton}}};
}

void CCheckPresenter::OnOpen() {
    auto checked = std::make_shared<CChecked>();
    StartWork(
        [files = m_files, checked](CSearchControl& control) {
            SearchRequest request;
            request.definitionPath = files.definition;
            request.targetPath = files.target;
            request.checkPatterns = true;
            request.control = &control;
            request.onTargetOpened = [&checked](CFile& file) {
                if (CResult<CExecutableImage, CImageFailure> headers = LoadTargetHeaders(file))
                    checked->headers = std::move(*headers);
            };
            checked->outcome = RunFileSearch(request);
        },
        [this, checked] {
            m_checked = std::move(*checked);
            ShowCheck();
        });
}

void CCheckPresenter::Command(ToolCommand command) {
    if (command != ToolCommand::Repair)
        return;
    if (ToolBuilt(ToolKind::Repair))
        m_view.OpenTool(ToolKind::Repair);
    else
        m_view.ShowMessage(ToolNotBuiltMessage(ToolKind::Repair, m_language));
}

void CCheckPresenter::ShowCheck() {
    const SearchStatus status = StatusOf(m_checked->outcome);
    // A definition that cannot be read, or a target that cannot be opened, has no table.
    if (status == SearchStatus::BadDefinition || status == SearchStatus::PathNotFound ||
        status == SearchStatus::OpenFailed) {
        m_view.ShowMessage(OutcomeMessage(m_checked->outcome, m_language));
        return;
    }
    const CSearchDetails& outcome = DetailsOf(m_checked->outcome);
    const CExecutableImage& image = m_checked->headers;
    struct CLine {
        std::vector<std::string> cells;
        bool failed;
        size_t entry;
    };
    std::vector<CLine> lines;
    std::vector<bool> reported(outcome.entries.size(), false);
    auto placeCells = [&](std::vector<std::string>& cells, uint64_t offset) {
        cells.push_back(Hex(offset, 8));
        const std::optional<uint64_t> rva = image.OffsetToRva(offset);
        const std::optional<uint64_t> va = image.OffsetToVa(offset);
        cells.push_back(rva ? "rva:" + Hex(*rva, 8) : std::string());
        cells.push_back(va ? "va:" + Hex(*va) : std::string());
        const CImageSection* section = image.SectionAtOffset(offset);
        cells.push_back(rva && section ? PrintableSectionName(section->name) : std::string());
    };
    for (const CPatternFinding& finding : outcome.findings) {
        const size_t index = size_t(finding.entry);
        const CValueEntry& entry = outcome.entries[index];
        reported[index] = true;
        CLine line{{Cp932ToUtf8(entry.GetName()), TypeOf(entry)}, true, index};
        switch (finding.state) {
        case PatternState::Found:
            // Doubtful, as marked as a failure: a second place, or only a fallback found it.
            line.failed = finding.next.has_value() || finding.foundBy > 0;
            line.cells.push_back(
                finding.next ? Cp932ToUtf8(FormatMessage(MessageId::StatusAmbiguous, m_language,
                                                         {Hex(*finding.next, 8)}))
                : finding.foundBy
                    ? Cp932ToUtf8(FormatMessage(MessageId::StatusFoundByFallback, m_language,
                                                {std::to_string(finding.foundBy)}))
                    : Text(MessageId::StatusFound));
            placeCells(line.cells, finding.offset);
            break;
        case PatternState::NotFound:
            line.cells.push_back(Text(MessageId::StatusNotFound));
            break;
        case PatternState::Bad:
            line.cells.push_back(Text(MessageId::StatusBadPattern));
            break;
        case PatternState::Shadowed:
            line.cells.push_back(Cp932ToUtf8(
                FormatMessage(MessageId::StatusShadowed, m_language,
                              {std::to_string(outcome.entryLines[size_t(finding.shadowedBy)])})));
            break;
        case PatternState::NoSection:
            line.cells.push_back(
                Cp932ToUtf8(FormatMessage(MessageId::StatusNoSection, m_language,
                                          {PrintableSectionName(entry.GetSection())})));
            break;
        }
        lines.push_back(std::move(line));
    }
    // The entries computed from the patterns, each with its value or none.
    for (size_t index = 0; index < outcome.entries.size(); ++index) {
        if (reported[index])
            continue;
        const CValueEntry& entry = outcome.entries[index];
        CLine line{{Cp932ToUtf8(entry.GetName()), TypeOf(entry)}, !entry.IsResolved(), index};
        if (!entry.IsResolved()) {
            line.cells.push_back(Text(MessageId::StatusNotComputed));
        } else if (entry.GetType() == EntryType::OFFSET) {
            line.cells.push_back(Text(MessageId::StatusComputed));
            placeCells(line.cells, entry.GetValue());
        } else {
            line.cells.push_back(Cp932ToUtf8(
                FormatMessage(MessageId::StatusValue, m_language, {Hex(entry.GetValue(), 8)})));
        }
        lines.push_back(std::move(line));
    }
    // Each EXPECT of the second syntax, a row of its own after its entry's.
    for (const CExpectationFinding& expectation : outcome.expectations) {
        const size_t index = size_t(expectation.entry);
        const CValueEntry& entry = outcome.entries[index];
        CLine line{{Cp932ToUtf8(entry.GetName()), "EXPECT"}, true, index};
        switch (expectation.state) {
        case ExpectationState::Holds:
            line.failed = false;
            line.cells.push_back(Cp932ToUtf8(FormatMessage(MessageId::StatusExpectHolds, m_language,
                                                           {Hex(expectation.value, 8)})));
            break;
        case ExpectationState::Fails:
            line.cells.push_back(Text(MessageId::StatusExpectFails));
            break;
        case ExpectationState::Unchecked:
            line.cells.push_back(Cp932ToUtf8(
                FormatMessage(MessageId::StatusExpectUnchecked, m_language,
                              {UncheckedExpectationText(expectation, entry, m_language)})));
            break;
        }
        lines.push_back(std::move(line));
    }
    // The failed entries first, each group in the definition's order.
    std::stable_sort(lines.begin(), lines.end(), [](const CLine& a, const CLine& b) {
        return a.failed != b.failed ? a.failed : a.entry < b.entry;
    });

    CToolTable table({Text(MessageId::ColumnName), Text(MessageId::ColumnType),
                      Text(MessageId::ColumnStatus), Text(MessageId::ColumnOffset),
                      Text(MessageId::ColumnRva), Text(MessageId::ColumnVa),
                      Text(MessageId::ColumnSection)});
    m_rowEntries.clear();
    for (CLine& line : lines) {
        line.cells.resize(table.Columns().size());
        table.AddRow(std::move(line.cells), line.failed);
        m_rowEntries.push_back(line.entry);
    }
    SetTable(std::move(table));
    // A definition saved in another code page (UTF-8, as editors write it today) reads
    // its names and texts wrong: said until a row is chosen.
    SetDetail(outcome.notCp932Line == 0
                  ? std::string()
                  : Cp932ToUtf8(FormatMessage(MessageId::DefinitionNotCp932, m_language,
                                              {std::to_string(outcome.notCp932Line)})));
}

std::string CCheckPresenter::RowDetail(const CToolTableRow& row) const {
    if (!m_checked || row.key >= m_rowEntries.size())
        return std::string();
    const size_t index = m_rowEntries[row.key];
    const CSearchDetails& details = DetailsOf(m_checked->outcome);
    const CValueEntry& entry = details.entries[index];
    std::string text = Cp932ToUtf8(entry.GetName()) + "  (" +
                       Cp932ToUtf8(FormatMessage(MessageId::EntryLineLabel, m_language,
                                                 {std::to_string(details.entryLines[index])})) +
                       ")\n";
    if (entry.GetType() == EntryType::PATTERN)
        text += Text(MessageId::PatternLabel) + " " + Cp932ToUtf8(entry.GetText()) + "\n";
    // A pattern not found: where it comes nearest, the bytes there that differ marked.
    for (const CPatternFinding& finding : details.findings) {
        if (size_t(finding.entry) != index || finding.state != PatternState::NotFound)
            continue;
        if (finding.nearest)
            text += NearestText(*finding.nearest, m_language) + "\n" +
                    Text(MessageId::TargetBytesLabel) + " " + MarkedBytes(*finding.nearest) + "\n";
        text += Text(MessageId::RepairHint) + "\n";
    }
    return text;
}
