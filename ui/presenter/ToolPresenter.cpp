#include "ui/presenter/ToolPresenter.h"

#include "messages/MessageCatalog.h"
#include "platform/TextCodec.h"
#include "ui/common/Texts.h"
#include "ui/presenter/CheckPresenter.h"
#include "ui/presenter/CommandGuard.h"

CToolPresenter::CToolPresenter(IToolView& view, CToolFiles files, Language language)
    : m_view(view), m_files(std::move(files)), m_language(language) {}

CToolPresenter::~CToolPresenter() {
    m_task.Abandon();
}

std::string CToolPresenter::Text(MessageId id) const {
    return Cp932ToUtf8(MessageText(id, m_language));
}

bool CToolPresenter::Guarded(const std::function<void()>& command) {
    return RunCommand([this](const std::string& text) { m_view.ShowMessage(text); }, command,
                      m_language);
}

void CToolPresenter::EnableCommand(ToolCommand command, bool enabled) {
    m_enabled[command] = enabled;
    m_view.EnableCommand(command, enabled);
}

void CToolPresenter::ShowWorking(bool working) {
    // The view turns every field and button off while work runs, and on again after;
    // those the tool had turned off stay off.
    m_view.ShowWorkRunning(working);
    if (!working)
        for (const auto& [command, enabled] : m_enabled)
            m_view.EnableCommand(command, enabled);
}

void CToolPresenter::StartWork(CBackgroundTask::Work work, std::function<void()> finish) {
    if (IsWorking())
        return;
    m_finish = std::move(finish);
    ShowWorking(true);
    m_task.Start(
        std::move(work), [this](int done) { m_view.PostWorkProgress(done); },
        [this] { m_view.PostWorkEnded(); });
}

void CToolPresenter::OnWorkEnded() {
    if (!IsWorking())
        return; // abandoned: the window is closing
    const bool cancelled = m_task.IsCancelled();
    const std::exception_ptr failure = m_task.Join();
    ShowWorking(false);
    std::function<void()> finish = std::move(m_finish);
    Guarded([&] {
        if (failure)
            std::rethrow_exception(failure);
        if (!cancelled && finish)
            finish();
    });
}

bool CToolPresenter::OnEscape() {
    if (!IsWorking())
        return true;
    m_task.Cancel();
    return false;
}

void CToolPresenter::OnClose() {
    if (!IsWorking())
        return;
    m_task.Abandon();
    ShowWorking(false);
}

void CToolPresenter::OnCommand(ToolCommand command) {
    if (IsWorking())
        return;
    if (command == ToolCommand::Copy) {
        m_view.CopyToClipboard(Layout().hasTable ? m_table.AsText() : m_detail);
        return;
    }
    Guarded([&] { Command(command); });
}

void CToolPresenter::OnBrowse(ToolField field) {
    if (IsWorking())
        return;
    Guarded([&] {
        const CFileRequest request{TEXT_TARGET_DEFAULT_EXT, Text(MessageId::TargetInitialName),
                                   Text(MessageId::TargetFilter)};
        const std::optional<std::string> path = m_view.AskOpenPath(request);
        if (!path)
            return;
        // A list of builds grows by the one chosen; any other box takes it.
        std::string text = *path;
        if (field == ToolField::AlsoBuilds && !m_view.GetField(field).empty())
            text = m_view.GetField(field) + ";" + *path;
        m_view.SetField(field, text);
    });
}

void CToolPresenter::OnSortBy(size_t column) {
    m_table.SortBy(column);
    m_view.SetTable(m_table);
}

void CToolPresenter::OnRowSelected(size_t key) {
    if (const CToolTableRow* row = m_table.FindRow(key))
        SetDetail(RowDetail(*row));
}

void CToolPresenter::OnRowTicked(size_t key, bool ticked) {
    if (CToolTableRow* row = m_table.FindRow(key); row && row->tickable)
        row->ticked = ticked;
    m_view.SetTable(m_table);
}

std::string CToolPresenter::RowDetail(const CToolTableRow&) const {
    return std::string();
}

void CToolPresenter::SetTable(CToolTable table) {
    m_table = std::move(table);
    m_view.SetTable(m_table);
}

void CToolPresenter::SetDetail(std::string text) {
    m_detail = std::move(text);
    m_view.SetDetail(m_detail);
}

std::unique_ptr<CToolPresenter> MakeToolPresenter(ToolKind kind, IToolView& view, CToolFiles files,
                                                  Language language) {
    if (kind == ToolKind::Check)
        return std::make_unique<CCheckPresenter>(view, std::move(files), language);
    return MakeSignatureToolPresenter(kind, view, std::move(files), language);
}

bool ToolBuilt(ToolKind kind) {
    return kind == ToolKind::Check || SignatureToolsBuilt();
}

std::string ToolNotBuiltMessage(ToolKind kind, Language language) {
    return FormatMessage(MessageId::CommandNotBuilt, language,
                         {kind == ToolKind::Make ? "make" : "repair"});
}
