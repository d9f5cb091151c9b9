#include "ui/presenter/RepairPresenter.h"

#include "definition/ValueLineRewrite.h"
#include "messages/MessageCatalog.h"
#include "platform/File.h"
#include "platform/HexText.h"
#include "platform/PathExists.h"
#include "platform/PrintableText.h"
#include "platform/ReplaceFileContents.h"
#include "platform/SameFile.h"
#include "platform/TemporaryFolder.h"
#include "platform/TextCodec.h"
#include "signature/RepairRefusalText.h"
#include "signature/RepairRunText.h"
#include "ui/common/Texts.h"
#include "ui/presenter/CommandGuard.h"

#include <cstdio>
#include <map>

namespace {

Failure<CRepairRunFailure> RunFailure(RepairRunError error) {
    CRepairRunFailure failure;
    failure.error = error;
    return Failure(std::move(failure));
}

// The work folder of one repair, removed when the repair is done with it.
class CWorkFolder {
public:
    CWorkFolder() : m_path(CreatePrivateTemporaryFolder().value_or(std::string())) {}
    ~CWorkFolder() {
        if (!m_path.empty())
            RemoveFolderAndFiles(m_path);
    }
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The share of the whole repair that each phase's progress covers, of PROGRESS_RANGE.
uint64_t OverallProgress(RepairPhase phase, uint64_t done, uint64_t total) {
    struct Span {
        uint64_t from, width;
    };
    const Span span = phase == RepairPhase::SearchingOld ? Span{0, 200}
                      : phase == RepairPhase::Repairing  ? Span{200, 700}
                                                         : Span{900, 100};
    return span.from + (total == 0 ? span.width : done * span.width / total);
}

std::string Offset(uint64_t offset) {
    return Hex(offset, 8);
}

std::string Confidence(double confidence) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", confidence);
    return text;
}

} // namespace

CToolLayout CRepairPresenter::Layout() const {
    return {MessageId::RepairCaption,
            {{ToolField::OldBuild, ToolFieldKind::Path, MessageId::OldBuildLabel, {}}},
            true,
            {{ToolCommand::Run, MessageId::RunRepairButton},
             {ToolCommand::Save, MessageId::SaveRepairedButton},
             {ToolCommand::Copy, MessageId::CopyButton}}};
}

void CRepairPresenter::OnOpen() {
    EnableCommand(ToolCommand::Save, false);
}

void CRepairPresenter::Command(ToolCommand command) {
    if (command == ToolCommand::Run)
        Run();
    else if (command == ToolCommand::Save)
        Save();
}

void CRepairPresenter::Run() {
    const std::string oldBuild = m_view.GetField(ToolField::OldBuild);
    if (!PathFileExists(oldBuild)) {
        m_view.ShowMessage(
            FormatMessage(MessageId::OldBuildNotFound, m_language,
                          {Utf8ToCp932(PrintableText(oldBuild, PrintableForm::Utf8Text))}));
        return;
    }
    auto run = std::make_shared<CResult<CRepairRun, CRepairRunFailure>>(
        RunFailure(RepairRunError::Cancelled));
    StartWork(
        [files = m_files, oldBuild, run](CSearchControl& control) {
            CWorkFolder folder;
            // The repaired definition is staged in the folder, never in the current one.
            if (folder.Path().empty()) {
                *run = RunFailure(RepairRunError::StagingFailed);
                return;
            }
            RepairRunRequest request;
            request.definitionPath = files.definition;
            request.oldBuildPath = oldBuild;
            request.newBuildPath = files.target;
            request.workFilePath = folder.Path() + "/work";
            CRepairControl* self = nullptr;
            CRepairControl repairControl(
                [&control, &self](RepairPhase phase, uint64_t done, uint64_t total) {
                    control.Reached(OverallProgress(phase, done, total),
                                    CBackgroundTask::PROGRESS_RANGE);
                    if (control.IsCancelled())
                        self->Cancel();
                });
            self = &repairControl;
            request.control = &repairControl;
            *run = RunRepair(request);
        },
        [this, run, oldBuild] {
            if (!*run) {
                if (run->Error().error == RepairRunError::Cancelled)
                    return;
                // The paths, UTF-8 here, as the message box shows CP932, their control
                // characters escaped.
                CRepairRunFailure failure = run->Error();
                failure.path = Utf8ToCp932(PrintableText(failure.path, PrintableForm::Utf8Text));
                failure.load.path =
                    Utf8ToCp932(PrintableText(failure.load.path, PrintableForm::Utf8Text));
                m_view.ShowMessage(RepairRunFailureMessage(failure, m_language));
                return;
            }
            m_oldBuild = oldBuild;
            m_run = std::move(**run);
            ShowRun();
        });
}

void CRepairPresenter::ShowRun() {
    CToolTable table({Text(MessageId::ColumnName), Text(MessageId::ColumnOldPlace),
                      Text(MessageId::ColumnNewPlace), Text(MessageId::ColumnFoundBy),
                      Text(MessageId::ColumnConfidence), Text(MessageId::ColumnWhy)});
    bool anyTicked = false;
    for (const CRepairResult& result : m_run->results) {
        const bool refused = result.status == RepairStatus::NotRepaired;
        std::string newPlace;
        if (result.newOffset)
            newPlace = Offset(*result.newOffset);
        else if (result.candidate)
            newPlace = "(" + Offset(*result.candidate) + ")";
        CToolTableRow& row = table.AddRow(
            {Cp932ToUtf8(result.name), Offset(result.oldOffset), newPlace,
             Cp932ToUtf8(RepairMethodText(result.method, m_language)),
             result.method == RepairMethod::None ? std::string() : Confidence(result.confidence),
             Cp932ToUtf8(RepairRefusalMessage(result, m_language))},
            refused);
        row.tickable = row.ticked = result.status == RepairStatus::Repaired;
        anyTicked = anyTicked || row.ticked;
    }
    SetTable(std::move(table));
    SetDetail(std::string());
    EnableCommand(ToolCommand::Save, anyTicked);
}

void CRepairPresenter::OnRowTicked(size_t key, bool ticked) {
    CToolPresenter::OnRowTicked(key, ticked);
    bool anyTicked = false;
    for (const CToolTableRow& row : m_table.Rows())
        anyTicked = anyTicked || row.ticked;
    EnableCommand(ToolCommand::Save, anyTicked);
}

std::string CRepairPresenter::RowDetail(const CToolTableRow& row) const {
    if (!m_run || row.key >= m_run->results.size())
        return std::string();
    const CRepairResult& result = m_run->results[row.key];
    std::string text = Cp932ToUtf8(result.name) + "\n";
    for (const CValueEntry& entry : m_run->oldEntries) {
        if (entry.GetName() == result.name) {
            text += Text(MessageId::OldPatternLabel) + " " + Cp932ToUtf8(entry.GetText()) + "\n";
            break;
        }
    }
    if (result.status != RepairStatus::NotRepaired)
        text += Text(MessageId::NewPatternLabel) + " " + Cp932ToUtf8(result.pattern) + "\n";
    const std::string why = RepairRefusalMessage(result, m_language);
    if (!why.empty())
        text += Cp932ToUtf8(why) + "\n";
    return text;
}

void CRepairPresenter::Save() {
    if (!m_run)
        return;
    std::map<std::string, std::string> values;
    for (const CToolTableRow& row : m_table.Rows()) {
        if (row.ticked && row.key < m_run->results.size())
            values[m_run->results[row.key].name] = m_run->results[row.key].pattern;
    }
    if (values.empty())
        return;
    const CFileRequest request{TEXT_DEFINITION_DEFAULT_EXT, Text(MessageId::RepairedInitialName),
                               Text(MessageId::DefinitionFilter)};
    const std::optional<std::string> path = m_view.AskSavePath(request);
    if (!path)
        return;
    // A build is never replaced by a definition; the definition only when the user says so.
    for (const std::string* build : {&m_oldBuild, &m_files.target}) {
        if (IsSameFile(*path, *build)) {
            m_view.ShowMessage(
                FormatMessage(MessageId::SaveOverBuild, m_language,
                              {Utf8ToCp932(PrintableText(*path, PrintableForm::Utf8Text))}));
            return;
        }
    }
    if (IsSameFile(*path, m_files.definition) &&
        !m_view.AskYesNo(
            FormatMessage(MessageId::ReplaceDefinitionQuestion, m_language,
                          {Utf8ToCp932(PrintableText(*path, PrintableForm::Utf8Text))})))
        return;
    CFile definitionFile;
    if (!definitionFile.Open(m_files.definition, CFile::modeRead | CFile::shareDenyNone)) {
        m_view.ShowMessage(FormatMessage(
            MessageId::DefinitionNotOpened, m_language,
            {Utf8ToCp932(PrintableText(m_files.definition, PrintableForm::Utf8Text))}));
        return;
    }
    const std::vector<unsigned char> bytes = definitionFile.ReadWhole();
    definitionFile.Close();
    std::string missing;
    const std::string text =
        ReplaceEntryValues(std::string(bytes.begin(), bytes.end()), values, missing);
    if (!missing.empty()) {
        m_view.ShowMessage(FormatMessage(MessageId::RepairNoValueLine, m_language, {missing}));
        return;
    }
    if (const CFileWriteResult saved = ReplaceFileContents(*path, text); !saved)
        m_view.ShowMessage(SaveFailedMessage(*path, m_language));
}
