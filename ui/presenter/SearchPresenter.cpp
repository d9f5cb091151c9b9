#include "ui/presenter/SearchPresenter.h"

#include "emit/EmitFailureText.h"
#include "engine/FileSearch.h"
#include "messages/MessageCatalog.h"
#include "platform/PathExists.h"
#include "platform/PrintableText.h"
#include "platform/ReplaceFileContents.h"
#include "platform/TextCodec.h"
#include "ui/common/Texts.h"
#include "ui/presenter/CommandGuard.h"
#include "ui/presenter/PrivateProfile.h"
#include "ui/presenter/ToolPresenter.h"
#include "ui/presenter/Utf8Path.h"

#include <filesystem>
#include <functional>
#include <system_error>

CSearchPresenter::CSearchPresenter(ISearchView& view, std::string settingsPath, Language language)
    : m_view(view), m_language(language), m_settingsPath(std::move(settingsPath)) {}

CSearchPresenter::~CSearchPresenter() {
    m_background.Abandon();
}

std::string CSearchPresenter::Text(MessageId id) const {
    return Cp932ToUtf8(MessageText(id, m_language));
}

bool CSearchPresenter::Guarded(const std::function<void()>& command) {
    return RunCommand([this](const std::string& text) { m_view.ShowMessage(text); }, command,
                      m_language);
}

void CSearchPresenter::OnInitDialog() {
    LoadPaths();
    m_view.SetDefinitionText(DefinitionPath);
    m_view.SetTargetText(TargetPath);
    m_view.EnableSaveAs(false);
}

void CSearchPresenter::ApplyStartPaths(const CStartPaths& paths) {
    if (paths.definition)
        m_view.SetDefinitionText(*paths.definition);
    if (paths.target)
        m_view.SetTargetText(*paths.target);
}

// The settings file is a Windows-style INI in CP932, the paths in it too.
void CSearchPresenter::LoadPaths() {
    DefinitionPath = Cp932ToUtf8(
        GetPrivateProfileString(PROFILE_SECTION, PROFILE_KEY_DEFINITION, "", m_settingsPath));
    TargetPath = Cp932ToUtf8(
        GetPrivateProfileString(PROFILE_SECTION, PROFILE_KEY_TARGET, "", m_settingsPath));
}

void CSearchPresenter::SavePaths() {
    // The per-user folder may not exist yet.
    std::error_code ignored;
    std::filesystem::create_directories(PathFromUtf8(m_settingsPath).parent_path(), ignored);
    // A settings file that cannot be written is not worth a message: the search goes on.
    WritePrivateProfileString(PROFILE_SECTION, PROFILE_KEY_DEFINITION, Utf8ToCp932(DefinitionPath),
                              m_settingsPath);
    WritePrivateProfileString(PROFILE_SECTION, PROFILE_KEY_TARGET, Utf8ToCp932(TargetPath),
                              m_settingsPath);
}

void CSearchPresenter::SetResult(std::string cp932Text) {
    m_view.SetResultText(cp932Text);
    m_resultBytes = std::move(cp932Text);
}

SearchRequest CSearchPresenter::BeginSearch() {
    SearchRequest request;
    request.definitionPath = m_view.GetDefinitionText();
    request.targetPath = m_view.GetTargetText();
    // The current folder of a program started from a menu is often one the user may not
    // write (its own folder under Program Files): the output is staged in a work file that
    // no folder lists instead, gone once the search ends, however it ends.
    request.workFilePath.clear();
    // The values, size and digest too, for Save As in a language of code.
    request.keepDetails = true;
    request.onFilesOpened = [this, definition = request.definitionPath,
                             target = request.targetPath] {
        DefinitionPath = definition;
        TargetPath = target;
        SavePaths();
    };
    return request;
}

void CSearchPresenter::FinishSearch(const SearchOutcome& outcome) {
    if (IsCancelled(outcome))
        return;
    // Emptied whatever the end: only a search that succeeds leaves text here.
    SetResult(std::string());
    m_values.reset();
    switch (StatusOf(outcome)) {
    case SearchStatus::Ok: {
        SetResult(outcome->resultText);
        // What Save As writes in a language of code.
        const CSearchDetails& details = outcome->details;
        m_values = CEmitInput{EmitNamespaceFromPath(DefinitionPath),
                              DefinitionPath,
                              TargetPath,
                              details.targetSize,
                              details.targetMd5,
                              {}};
        for (const CValueEntry& entry : details.entries)
            m_values->values.push_back({entry.GetName(), entry.GetValue()});
        m_view.EnableSaveAs(true);
        break;
    }
    case SearchStatus::BadDefinition:
    case SearchStatus::RunFailed:
        m_view.ShowMessage(OutcomeMessage(outcome, m_language));
        m_view.EnableSaveAs(false);
        break;
    case SearchStatus::PathNotFound:
    case SearchStatus::OpenFailed:
        // Stopped before anything was read: Save As stays as it was.
        m_view.ShowMessage(OutcomeMessage(outcome, m_language));
        break;
    }
}

void CSearchPresenter::FinishSearch(std::exception_ptr failure) {
    Guarded([&] {
        SetResult(std::string());
        std::rethrow_exception(failure);
    });
}

void CSearchPresenter::OnSearch() {
    Guarded([this] {
        const SearchRequest request = BeginSearch();
        // Emptied before any check: only a search that succeeds leaves text here.
        SetResult(std::string());
        FinishSearch(RunFileSearch(request));
    });
}

void CSearchPresenter::ShowSearching(bool searching) {
    m_view.EnablePathControls(!searching);
    m_view.ShowSearchRunning(searching);
}

void CSearchPresenter::OnSearchPressed() {
    if (IsSearching()) {
        CancelSearch();
        return;
    }
    SearchRequest request = BeginSearch();
    ShowSearching(true);
    m_background.Start(
        std::move(request), [this](int done) { m_view.PostSearchProgress(done); },
        [this] { m_view.PostSearchEnded(); });
}

void CSearchPresenter::CancelSearch() {
    m_background.Cancel();
}

bool CSearchPresenter::OnEscape() {
    if (!IsSearching())
        return true;
    CancelSearch();
    return false;
}

void CSearchPresenter::OnSearchEnded() {
    if (!IsSearching())
        return; // abandoned: the dialog is closing
    ShowSearching(false);
    m_background.Finish(*this);
}

void CSearchPresenter::OnClose() {
    if (!IsSearching())
        return;
    m_background.Abandon();
    ShowSearching(false);
}

void CSearchPresenter::OnSaveAs() {
    Guarded([this] {
        const CFileRequest request{TEXT_OUTPUT_DEFAULT_EXT, Text(MessageId::OutputInitialName),
                                   Text(MessageId::OutputFilter)};
        const std::optional<std::string> path = m_view.AskSavePath(request);
        if (!path)
            return;
        // A name ending in the extension of a language of code takes the values in it;
        // any other the bytes the search produced, not the box's text read back: nothing
        // of the toolkit's line ends or code pages reaches the file.
        std::string bytes = m_resultBytes;
        const std::string name = Utf8FromPath(PathFromUtf8(*path).filename());
        const size_t dot = name.rfind('.');
        std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
        for (char& c : extension)
            c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if (const std::optional<EmitFormat> format = EmitFormatByName(extension);
            format && m_values) {
            CResult<std::string, CEmitFailure> code = EmitValues(*format, *m_values);
            // A definition's file name that is no identifier (a Japanese one, say) gives
            // way to a plain namespace: the dialog has no place to ask for one.
            if (!code && code.Error().error == EmitError::NamespaceNotIdentifier) {
                CEmitInput plain = *m_values;
                plain.nameSpace = "offsets";
                code = EmitValues(*format, plain);
            }
            if (!code) {
                m_view.ShowMessage(EmitFailureText(code.Error(), m_language));
                return;
            }
            bytes = std::move(*code);
        }
        if (const CFileWriteResult saved = ReplaceFileContents(*path, bytes); !saved)
            m_view.ShowMessage(SaveFailedMessage(*path, m_language));
    });
}

void CSearchPresenter::OnTool(ToolKind kind) {
    if (IsSearching())
        return;
    Guarded([&] {
        if (!ToolBuilt(kind)) {
            m_view.ShowMessage(ToolNotBuiltMessage(kind, m_language));
            return;
        }
        const CToolFiles files{m_view.GetDefinitionText(), m_view.GetTargetText()};
        if (kind != ToolKind::Make && !PathFileExists(files.definition)) {
            m_view.ShowMessage(FormatMessage(
                MessageId::DefinitionNotFound, m_language,
                {Utf8ToCp932(PrintableText(files.definition, PrintableForm::Utf8Text))}));
            return;
        }
        if (!PathFileExists(files.target)) {
            m_view.ShowMessage(
                FormatMessage(MessageId::TargetNotFound, m_language,
                              {Utf8ToCp932(PrintableText(files.target, PrintableForm::Utf8Text))}));
            return;
        }
        m_view.OpenTool(kind, files);
    });
}

void CSearchPresenter::Browse(bool definition) {
    if (IsSearching())
        return;
    Guarded([&] {
        const CFileRequest request =
            definition
                ? CFileRequest{TEXT_DEFINITION_DEFAULT_EXT, Text(MessageId::DefinitionInitialName),
                               Text(MessageId::DefinitionFilter)}
                : CFileRequest{TEXT_TARGET_DEFAULT_EXT, Text(MessageId::TargetInitialName),
                               Text(MessageId::TargetFilter)};
        // Only the box changes: the path is remembered once a search opens it.
        if (const std::optional<std::string> path = m_view.AskOpenPath(request)) {
            if (definition)
                m_view.SetDefinitionText(*path);
            else
                m_view.SetTargetText(*path);
        }
    });
}

void CSearchPresenter::OnBrowseDefinition() {
    Browse(true);
}

void CSearchPresenter::OnBrowseTarget() {
    Browse(false);
}

bool CSearchPresenter::OnFilesDropped(DropZone zone, const std::vector<std::string>& paths) {
    if (IsSearching())
        return false;
    const CDroppedPaths routed = RouteDroppedFiles(paths, zone);
    if (routed.definition)
        m_view.SetDefinitionText(*routed.definition);
    if (routed.target)
        m_view.SetTargetText(*routed.target);
    return !routed.Empty();
}
