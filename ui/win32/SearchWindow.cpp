#include "ui/win32/SearchWindow.h"

#include "ui/common/ResourceIds.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/CommonBoxes.h"
#include "ui/win32/ControlIds.h"
#include "ui/win32/ProgramFiles.h"
#include "ui/win32/ToolWindow.h"
#include "ui/win32/UiText.h"
#include "ui/win32/WideText.h"

#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>
#include <shellapi.h>

#include <cwchar>
#include <vector>

namespace {

// The dialog being created: its first messages come before WM_INITDIALOG can say
// which object it belongs to.
thread_local CSearchWindow* s_creating = nullptr;

RECT ClientRectOf(HWND window, HWND parent) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

int Width(const RECT& rect) {
    return rect.right - rect.left;
}

int Height(const RECT& rect) {
    return rect.bottom - rect.top;
}

// Posted by the search's thread when it has ended.
constexpr UINT WM_SEARCH_ENDED = WM_APP + 1;

// The progress bar's steps: tenths of a percent of the target read.

// The controls that change what the next search takes.
constexpr int PATH_CONTROLS[] = {IDC_DEFINITION_PATH, IDC_BROWSE_DEFINITION, IDC_TARGET_PATH,
                                 IDC_BROWSE_TARGET, IDC_TOOLS};

// The tools, as the Tools menu and the window menu list them.
struct CToolItem {
    UINT command;
    MessageId text;
    ToolKind kind;
};
constexpr CToolItem TOOL_ITEMS[] = {{IDM_TOOL_CHECK, MessageId::ToolCheckItem, ToolKind::Check},
                                    {IDM_TOOL_REPAIR, MessageId::ToolRepairItem, ToolKind::Repair},
                                    {IDM_TOOL_MAKE, MessageId::ToolMakeItem, ToolKind::Make}};

} // namespace

CSearchWindow::CSearchWindow(HINSTANCE instance, std::string settingsPath, CStartPaths startPaths)
    : m_instance(instance), m_startPaths(std::move(startPaths)),
      m_presenter(*this, std::move(settingsPath)) {
    AppIcon =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    m_smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME),
                                                IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), 0));
}

CSearchWindow::~CSearchWindow() {
    // The window has gone; a search still running has nothing left to report to.
    m_presenter.OnClose();
    if (AppIcon != nullptr)
        DestroyIcon(AppIcon);
    if (m_smallIcon != nullptr)
        DestroyIcon(m_smallIcon);
}

void CSearchWindow::DoModal() {
    s_creating = this;
    DialogBoxParamW(m_instance, MAKEINTRESOURCEW(IDD_SEARCH_DIALOG), nullptr, DialogProc, 0);
    s_creating = nullptr;
    m_window = nullptr;
}

INT_PTR CALLBACK CSearchWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    auto* self = reinterpret_cast<CSearchWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr && s_creating != nullptr) {
        self = s_creating;
        self->m_window = window;
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    }
    return self != nullptr ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CSearchWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            OnCommand(LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_SYSCOMMAND:
        return OnSysCommand(UINT(wParam)) ? TRUE : FALSE;
    case WM_PAINT:
        return OnPaint() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(AppIcon);
    case WM_SIZE:
        OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        return FALSE;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return FALSE;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return TRUE;
    case WM_CLOSE:
        // The close box, the window menu's Close and Alt+F4: a running search is
        // cancelled and its thread waited for before the dialog ends.
        m_presenter.OnClose();
        EndDialog(m_window, IDCANCEL);
        return TRUE;
    case WM_SEARCH_ENDED:
        m_presenter.OnSearchEnded();
        return TRUE;
    }
    return FALSE;
}

BOOL CSearchWindow::OnInitDialog() {
    SetTexts();
    if (HMENU menu = GetSystemMenu(m_window, FALSE)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        for (const CToolItem& item : TOOL_ITEMS)
            AppendMenuW(menu, MF_STRING, item.command, UiText(item.text).c_str());
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, UiText(MessageId::AboutMenuItem).c_str());
    }
    SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(AppIcon));
    SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));

    m_presenter.OnInitDialog();
    m_presenter.ApplyStartPaths(m_startPaths);

    const HWND result = GetDlgItem(m_window, IDC_RESULT);
    SendMessageW(result, EM_SETBKGNDCOLOR, 0, LPARAM(GetSysColor(COLOR_BTNFACE)));
    // Results of any length; the box's own limit is 32 K characters.
    SendMessageW(result, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    // The dialog's font, which has the Japanese characters.
    SendMessageW(result, WM_SETFONT, SendMessageW(m_window, WM_GETFONT, 0, 0), FALSE);

    // Shown only while a search runs, left of Save As, on the row below the result box.
    RECT bar{7, 175, 107, 189};
    MapDialogRect(m_window, &bar);
    m_progress = CreateWindowExW(
        0, PROGRESS_CLASSW, nullptr, WS_CHILD, bar.left, bar.top, Width(bar), Height(bar), m_window,
        reinterpret_cast<HMENU>(INT_PTR(IDC_PROGRESS)), m_instance, nullptr);
    SendMessageW(m_progress, PBM_SETRANGE32, 0, CBackgroundSearch::PROGRESS_RANGE);

    // The template's size, before the user can drag it: the first drag then moves the
    // controls by what it changed, and the window never becomes smaller than this.
    GetClientRect(m_window, &PreviousClientRect);
    GetWindowRect(m_window, &InitialWindowRect);
    m_laidOut = true;

    DragAcceptFiles(m_window, TRUE);
    CentreDialog(m_window);
    // The focus goes to the first control that takes it, the definition box.
    return TRUE;
}

void CSearchWindow::SetTexts() {
    // The template holds the Japanese texts; the catalog gives them in the user's
    // language (the same ones for a Japanese user).
    const struct {
        int id;
        MessageId text;
    } controls[] = {{IDC_DEFINITION_LABEL, MessageId::DefinitionLabel},
                    {IDC_BROWSE_DEFINITION, MessageId::BrowseButton},
                    {IDC_TARGET_LABEL, MessageId::TargetLabel},
                    {IDC_BROWSE_TARGET, MessageId::BrowseButton},
                    {IDC_SEARCH, MessageId::SearchButton},
                    {IDC_TOOLS, MessageId::ToolsButton},
                    {IDC_SAVE_AS, MessageId::SaveAsButton}};
    for (const auto& control : controls)
        SetDlgItemTextW(m_window, control.id, UiText(control.text).c_str());
}

void CSearchWindow::OnCommand(int id) {
    switch (id) {
    case IDC_SEARCH:
        m_presenter.OnSearchPressed();
        break;
    case IDC_BROWSE_DEFINITION:
        m_presenter.OnBrowseDefinition();
        break;
    case IDC_TOOLS:
        ShowToolsMenu();
        break;
    case IDC_BROWSE_TARGET:
        m_presenter.OnBrowseTarget();
        break;
    case IDC_SAVE_AS:
        m_presenter.OnSaveAs();
        break;
    case IDCANCEL:
        // Escape: cancels a running search, or else closes the dialog.
        if (m_presenter.OnEscape())
            EndDialog(m_window, IDCANCEL);
        break;
    }
}

void CSearchWindow::EnablePathControls(bool enabled) {
    const HWND search = GetDlgItem(m_window, IDC_SEARCH);
    // The focus leaves a control about to be turned off for Search, now Cancel.
    const HWND focus = GetFocus();
    for (const int id : PATH_CONTROLS) {
        const HWND control = GetDlgItem(m_window, id);
        if (!enabled && focus == control)
            SendMessageW(m_window, WM_NEXTDLGCTL, WPARAM(search), TRUE);
        EnableWindow(control, enabled);
    }
}

void CSearchWindow::ShowSearchRunning(bool running) {
    SetWindowTextW(GetDlgItem(m_window, IDC_SEARCH),
                   UiText(running ? MessageId::CancelButton : MessageId::SearchButton).c_str());
    SendMessageW(m_progress, PBM_SETPOS, 0, 0);
    ShowWindow(m_progress, running ? SW_SHOWNA : SW_HIDE);
}

// Both come on the search's threads: they are posted, never sent, as this thread may be
// waiting for them.
void CSearchWindow::PostSearchProgress(int done) {
    PostMessageW(m_progress, PBM_SETPOS, WPARAM(done), 0);
}

void CSearchWindow::PostSearchEnded() {
    PostMessageW(m_window, WM_SEARCH_ENDED, 0, 0);
}

bool CSearchWindow::OnSysCommand(UINT command) {
    for (const CToolItem& item : TOOL_ITEMS) {
        if ((command & 0xFFF0) == item.command) {
            m_presenter.OnTool(item.kind);
            return true;
        }
    }
    if ((command & 0xFFF0) != IDM_ABOUTBOX)
        return false;
    ShowAboutBox(m_instance, m_window);
    return true;
}

void CSearchWindow::ShowToolsMenu() {
    const HMENU menu = CreatePopupMenu();
    for (const CToolItem& item : TOOL_ITEMS)
        AppendMenuW(menu, MF_STRING, item.command, UiText(item.text).c_str());
    RECT button{};
    GetWindowRect(GetDlgItem(m_window, IDC_TOOLS), &button);
    const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN,
                                            button.left, button.bottom, 0, m_window, nullptr));
    DestroyMenu(menu);
    for (const CToolItem& item : TOOL_ITEMS) {
        if (chosen == item.command)
            m_presenter.OnTool(item.kind);
    }
}

void CSearchWindow::OpenTool(ToolKind kind, const CToolFiles& files) {
    CToolWindow tool(m_instance, kind, files);
    tool.DoModal(m_window);
}

bool CSearchWindow::OnPaint() {
    if (!IsIconic(m_window))
        return false;
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(m_window, &paint);
    SendMessageW(m_window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(m_window, &client);
    const int x = (Width(client) - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (Height(client) - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, AppIcon);
    EndPaint(m_window, &paint);
    return true;
}

void CSearchWindow::OnSize(UINT type, int cx, int cy) {
    if (!m_laidOut)
        return;
    const HWND result = GetDlgItem(m_window, IDC_RESULT);
    const HWND saveAs = GetDlgItem(m_window, IDC_SAVE_AS);
    if (result == nullptr || saveAs == nullptr || type == SIZE_MINIMIZED)
        return;
    // The result box grows with the window; Save As keeps its distance to the
    // bottom-right corner; everything else stays.
    const int dx = cx - Width(PreviousClientRect);
    const int dy = cy - Height(PreviousClientRect);
    const RECT box = ClientRectOf(result, m_window);
    MoveWindow(result, box.left, box.top, Width(box) + dx, Height(box) + dy, TRUE);
    const RECT button = ClientRectOf(saveAs, m_window);
    MoveWindow(saveAs, button.left + dx, button.top + dy, Width(button), Height(button), TRUE);
    if (m_progress != nullptr) {
        const RECT bar = ClientRectOf(m_progress, m_window);
        MoveWindow(m_progress, bar.left, bar.top + dy, Width(bar), Height(bar), TRUE);
    }
    GetClientRect(m_window, &PreviousClientRect);
}

void CSearchWindow::OnGetMinMaxInfo(MINMAXINFO* info) const {
    // Before WM_INITDIALOG the template's own size stands.
    if (!m_laidOut)
        return;
    info->ptMinTrackSize.x = Width(InitialWindowRect);
    info->ptMinTrackSize.y = Height(InitialWindowRect);
}

void CSearchWindow::OnDropFiles(HDROP drop) {
    POINT point{};
    DragQueryPoint(drop, &point);
    DropZone zone = DropZone::Dialog;
    if (HWND child = ChildWindowFromPointEx(m_window, point, CWP_SKIPINVISIBLE)) {
        const int id = GetDlgCtrlID(child);
        if (id == IDC_DEFINITION_PATH)
            zone = DropZone::DefinitionBox;
        else if (id == IDC_TARGET_PATH)
            zone = DropZone::TargetBox;
    }
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.push_back(Utf8FromWide(path));
    }
    DragFinish(drop);
    m_presenter.OnFilesDropped(zone, paths);
}

std::string CSearchWindow::BoxText(int id) const {
    const HWND box = GetDlgItem(m_window, id);
    const int length = GetWindowTextLengthW(box);
    std::wstring text(size_t(length) + 1, L'\0');
    const int copied = GetWindowTextW(box, text.data(), length + 1);
    text.resize(size_t(copied > 0 ? copied : 0));
    return Utf8FromWide(text);
}

void CSearchWindow::SetBoxText(int id, const std::string& utf8) {
    SetDlgItemTextW(m_window, id, WideFromUtf8(utf8).c_str());
}

std::string CSearchWindow::GetDefinitionText() const {
    return BoxText(IDC_DEFINITION_PATH);
}

std::string CSearchWindow::GetTargetText() const {
    return BoxText(IDC_TARGET_PATH);
}

void CSearchWindow::SetDefinitionText(const std::string& text) {
    SetBoxText(IDC_DEFINITION_PATH, text);
}

void CSearchWindow::SetTargetText(const std::string& text) {
    SetBoxText(IDC_TARGET_PATH, text);
}

void CSearchWindow::SetResultText(const std::string& cp932Text) {
    const HWND result = GetDlgItem(m_window, IDC_RESULT);
    const std::wstring text = WideFromCp932(cp932Text);
    // As UTF-16, whatever the system's ANSI code page.
    SETTEXTEX how{ST_DEFAULT, 1200};
    if (SendMessageW(result, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how),
                     reinterpret_cast<LPARAM>(text.c_str())) == 0)
        SetWindowTextW(result, text.c_str());
    // From its first line, as a new text is read.
    SendMessageW(result, EM_SETSEL, 0, 0);
    SendMessageW(result, EM_SCROLLCARET, 0, 0);
}

void CSearchWindow::EnableSaveAs(bool enabled) {
    EnableWindow(GetDlgItem(m_window, IDC_SAVE_AS), enabled);
}

void CSearchWindow::ShowMessage(const std::string& cp932Text) {
    ShowMessageBox(m_window, cp932Text);
}

std::optional<std::string> CSearchWindow::AskOpenPath(const CFileRequest& request) {
    return AskFilePath(m_window, request, false);
}

std::optional<std::string> CSearchWindow::AskSavePath(const CFileRequest& request) {
    return AskFilePath(m_window, request, true);
}
