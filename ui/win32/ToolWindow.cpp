#include "ui/win32/ToolWindow.h"

#include "ui/win32/AboutBox.h"
#include "ui/win32/CommonBoxes.h"
#include "ui/win32/UiText.h"
#include "ui/win32/WideText.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// Posted by the work's thread when it has ended.
constexpr UINT WM_WORK_ENDED = WM_APP + 2;

// Ids of the controls made at run time.
constexpr int ID_FIELD = 2000;  // + the field's index
constexpr int ID_BROWSE = 2100; // + the field's index
constexpr int ID_LABEL = 2200;  // + the field's index
constexpr int ID_TABLE = 2300;
constexpr int ID_DETAIL = 2301;
constexpr int ID_PROGRESS = 2302;
constexpr int ID_CANCEL = 2303;
constexpr int ID_CLOSE = 2304;
constexpr int ID_COMMAND = 2400; // + the command's index

// The dialog being created: its first messages come before WM_INITDIALOG can say which
// object it belongs to.
thread_local CToolWindow* s_creating = nullptr;

// The window's own template, empty: its controls are made from the layout.
struct alignas(4) CEmptyTemplate {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title;
    WORD pointSize;
    wchar_t font[13];
};

std::wstring Crlf(const std::wstring& text) {
    std::wstring out;
    for (const wchar_t c : text) {
        if (c == L'\n')
            out += L'\r';
        out += c;
    }
    return out;
}

} // namespace

CToolWindow::CToolWindow(HINSTANCE instance, ToolKind kind, CToolFiles files)
    : m_instance(instance), m_files(files),
      m_presenter(MakeToolPresenter(kind, *this, std::move(files))),
      m_layout(m_presenter->Layout()) {}

CToolWindow::~CToolWindow() {
    m_presenter->OnClose();
    if (m_fixedFont != nullptr)
        DeleteObject(m_fixedFont);
}

void CToolWindow::DoModal(HWND owner) {
    CEmptyTemplate dialog{};
    dialog.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX |
                          DS_SETFONT | DS_MODALFRAME;
    dialog.dialog.cx = m_layout.hasTable ? 400 : 320;
    dialog.dialog.cy = m_layout.hasTable ? 260 : 200;
    dialog.pointSize = 10;
    std::copy_n(L"MS UI Gothic", 13, dialog.font);
    s_creating = this;
    DialogBoxIndirectParamW(m_instance, &dialog.dialog, owner, DialogProc, 0);
    s_creating = nullptr;
    m_window = nullptr;
}

INT_PTR CALLBACK CToolWindow::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CToolWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr && s_creating != nullptr) {
        self = s_creating;
        self->m_window = window;
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    }
    return self != nullptr ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CToolWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED || LOWORD(wParam) == IDCANCEL) {
            OnCommand(LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_SIZE:
        PlaceControls();
        return FALSE;
    case WM_GETMINMAXINFO: {
        RECT least{0, 0, 240, 150};
        MapDialogRect(m_window, &least);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = least.right;
        info->ptMinTrackSize.y = least.bottom;
        return FALSE;
    }
    case WM_CLOSE:
        // The close box and Alt+F4: running work is cancelled and waited for.
        m_presenter->OnClose();
        EndDialog(m_window, IDCANCEL);
        return TRUE;
    case WM_WORK_ENDED:
        m_presenter->OnWorkEnded();
        return TRUE;
    }
    return FALSE;
}

HWND CToolWindow::Make(const wchar_t* windowClass, const std::wstring& text, DWORD style, int id) {
    const HWND control =
        CreateWindowExW(0, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10,
                        m_window, reinterpret_cast<HMENU>(INT_PTR(id)), m_instance, nullptr);
    SendMessageW(control, WM_SETFONT, SendMessageW(m_window, WM_GETFONT, 0, 0), FALSE);
    return control;
}

void CToolWindow::OnInitDialog() {
    SetWindowTextW(m_window, UiText(m_layout.caption).c_str());
    CreateControls();
    PlaceControls();
    CentreDialog(m_window);
    if (!m_fields.empty())
        SetFocus(m_fields.front().control);
    else if (m_table != nullptr)
        SetFocus(m_table);
    m_presenter->OnOpen();
}

void CToolWindow::CreateControls() {
    // Made in tab order: each label just before its control, so that its mnemonic
    // moves the focus there.
    for (size_t i = 0; i < m_layout.fields.size(); ++i) {
        CFieldControls field{m_layout.fields[i]};
        const int index = int(i);
        field.label = Make(L"STATIC", UiText(field.spec.label), SS_LEFT, ID_LABEL + index);
        if (field.spec.kind == ToolFieldKind::Choice) {
            field.control = Make(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL,
                                 ID_FIELD + index);
            for (const std::string& choice : field.spec.choices)
                SendMessageW(field.control, CB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(WideFromUtf8(choice).c_str()));
            SendMessageW(field.control, CB_SETCURSEL, 0, 0);
        } else {
            field.control =
                Make(L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, ID_FIELD + index);
        }
        if (field.spec.kind == ToolFieldKind::Path)
            field.browse = Make(L"BUTTON", UiText(MessageId::BrowseButton),
                                BS_PUSHBUTTON | WS_TABSTOP, ID_BROWSE + index);
        m_fields.push_back(field);
    }
    if (m_layout.hasTable) {
        m_table =
            Make(WC_LISTVIEWW, L"",
                 WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, ID_TABLE);
        SendMessageW(m_table, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                     LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    }
    m_detail = Make(L"EDIT", L"",
                    WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                        ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY,
                    ID_DETAIL);
    // The detail lines up bytes under bytes.
    m_fixedFont = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              FIXED_PITCH | FF_MODERN, L"MS Gothic");
    if (m_fixedFont != nullptr)
        SendMessageW(m_detail, WM_SETFONT, WPARAM(m_fixedFont), FALSE);
    m_progress = Make(PROGRESS_CLASSW, L"", 0, ID_PROGRESS);
    SendMessageW(m_progress, PBM_SETRANGE32, 0, CBackgroundTask::PROGRESS_RANGE);
    ShowWindow(m_progress, SW_HIDE);
    m_cancel =
        Make(L"BUTTON", UiText(MessageId::CancelButton), BS_PUSHBUTTON | WS_TABSTOP, ID_CANCEL);
    ShowWindow(m_cancel, SW_HIDE);
    for (size_t i = 0; i < m_layout.commands.size(); ++i) {
        const CToolCommandSpec& spec = m_layout.commands[i];
        const bool isDefault = spec.command == ToolCommand::Run;
        m_commands[spec.command] =
            Make(L"BUTTON", UiText(spec.label),
                 (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, ID_COMMAND + int(i));
    }
    m_close = Make(L"BUTTON", UiText(MessageId::CloseButton), BS_PUSHBUTTON | WS_TABSTOP, ID_CLOSE);
}

void CToolWindow::PlaceControls() {
    if (m_close == nullptr)
        return;
    RECT client{};
    GetClientRect(m_window, &client);
    // Dialog units to pixels, in the window's own font.
    RECT unit{0, 0, 4, 8};
    MapDialogRect(m_window, &unit);
    const auto x = [&](int units) { return units * unit.right / 4; };
    const auto y = [&](int units) { return units * unit.bottom / 8; };
    const int width = client.right, height = client.bottom;
    const int margin = x(7), rowHeight = y(14), gap = y(4);
    const auto place = [](HWND control, int left, int top, int w, int h) {
        MoveWindow(control, left, top, std::max(w, 1), std::max(h, 1), TRUE);
    };

    int top = y(7);
    for (const CFieldControls& field : m_fields) {
        place(field.label, margin, top + y(3), x(60), y(8));
        const int controlLeft = margin + x(64);
        const int browseWidth = field.browse != nullptr ? x(50) + x(4) : 0;
        place(field.control, controlLeft, top, width - controlLeft - margin - browseWidth,
              field.spec.kind == ToolFieldKind::Choice ? y(80) : rowHeight);
        if (field.browse != nullptr)
            place(field.browse, width - margin - x(50), top, x(50), rowHeight);
        top += rowHeight + gap;
    }
    const int buttonsTop = height - margin - rowHeight;
    const int progressTop = buttonsTop - gap - rowHeight;
    const int bottom = progressTop - gap;
    if (m_table != nullptr) {
        const int tableHeight = (bottom - top) * 2 / 3;
        place(m_table, margin, top, width - 2 * margin, tableHeight);
        top += tableHeight + gap;
    }
    place(m_detail, margin, top, width - 2 * margin, bottom - top);
    place(m_progress, margin, progressTop, x(120), rowHeight);
    place(m_cancel, margin + x(124), progressTop, x(50), rowHeight);

    int right = width - margin;
    place(m_close, right - x(50), buttonsTop, x(50), rowHeight);
    right -= x(50) + x(4);
    for (auto command = m_layout.commands.rbegin(); command != m_layout.commands.rend();
         ++command) {
        const int buttonWidth = x(std::max(50, int(UiText(command->label).size()) * 4 + 8));
        place(m_commands[command->command], right - buttonWidth, buttonsTop, buttonWidth,
              rowHeight);
        right -= buttonWidth + x(4);
    }
}

void CToolWindow::OnCommand(int id) {
    if (id == IDCANCEL) {
        // Escape: cancels running work, or else closes the window.
        if (m_presenter->OnEscape())
            EndDialog(m_window, IDCANCEL);
        return;
    }
    if (id == ID_CANCEL) {
        m_presenter->OnEscape();
        return;
    }
    if (id == ID_CLOSE) {
        m_presenter->OnClose();
        EndDialog(m_window, IDCANCEL);
        return;
    }
    if (id >= ID_BROWSE && id < ID_BROWSE + int(m_fields.size())) {
        m_presenter->OnBrowse(m_fields[size_t(id - ID_BROWSE)].spec.field);
        return;
    }
    if (id >= ID_COMMAND && id < ID_COMMAND + int(m_layout.commands.size()))
        m_presenter->OnCommand(m_layout.commands[size_t(id - ID_COMMAND)].command);
}

INT_PTR CToolWindow::OnNotify(const NMHDR& header) {
    if (header.idFrom != ID_TABLE)
        return FALSE;
    switch (header.code) {
    case LVN_COLUMNCLICK:
        m_presenter->OnSortBy(size_t(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem));
        return TRUE;
    case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (m_filling || !(change.uChanged & LVIF_STATE))
            return TRUE;
        const size_t key = size_t(change.lParam);
        if ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) {
            const bool ticked = ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
            // The box shows the tick already: the table is not drawn again from within
            // the notification of its own change.
            m_inTick = true;
            m_presenter->OnRowTicked(key, ticked);
            m_inTick = false;
        }
        if ((change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED))
            m_presenter->OnRowSelected(key);
        return TRUE;
    }
    case LVN_KEYDOWN:
        if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == 'C' &&
            GetKeyState(VK_CONTROL) < 0)
            m_presenter->OnCommand(ToolCommand::Copy);
        return TRUE;
    case NM_CUSTOMDRAW: {
        // Marked rows in dark red.
        auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
        LRESULT result = CDRF_DODEFAULT;
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
            result = CDRF_NOTIFYITEMDRAW;
        } else if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            const CToolTableRow* row = m_presenter->Table().FindRow(size_t(draw.nmcd.lItemlParam));
            if (row != nullptr && row->marked)
                draw.clrText = RGB(0xB0, 0x00, 0x00);
        }
        SetWindowLongPtrW(m_window, DWLP_MSGRESULT, result);
        return TRUE;
    }
    }
    return FALSE;
}

std::string CToolWindow::GetField(ToolField field) const {
    for (const CFieldControls& controls : m_fields) {
        if (controls.spec.field != field)
            continue;
        if (controls.spec.kind == ToolFieldKind::Choice)
            return std::to_string(SendMessageW(controls.control, CB_GETCURSEL, 0, 0));
        const int length = GetWindowTextLengthW(controls.control);
        std::wstring text(size_t(length) + 1, L'\0');
        GetWindowTextW(controls.control, text.data(), length + 1);
        text.resize(size_t(length));
        return Utf8FromWide(text);
    }
    return std::string();
}

void CToolWindow::SetField(ToolField field, const std::string& text) {
    for (const CFieldControls& controls : m_fields) {
        if (controls.spec.field != field)
            continue;
        if (controls.spec.kind == ToolFieldKind::Choice)
            SendMessageW(controls.control, CB_SETCURSEL, WPARAM(std::atoi(text.c_str())), 0);
        else
            SetWindowTextW(controls.control, WideFromUtf8(text).c_str());
    }
}

void CToolWindow::SetTable(const CToolTable& table) {
    if (m_table == nullptr || m_inTick)
        return;
    const bool wasFilling = m_filling;
    m_filling = true;
    // The selected row keeps its selection through the redraw.
    LPARAM selectedKey = -1;
    if (const int selected = int(SendMessageW(m_table, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
        selected >= 0) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = selected;
        SendMessageW(m_table, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        selectedKey = item.lParam;
    }
    SendMessageW(m_table, WM_SETREDRAW, FALSE, 0);
    SendMessageW(m_table, LVM_DELETEALLITEMS, 0, 0);
    // Tick boxes only for a table that has rows to tick.
    const bool tickable = std::any_of(table.Rows().begin(), table.Rows().end(),
                                      [](const CToolTableRow& row) { return row.tickable; });
    SendMessageW(m_table, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES,
                 tickable ? LVS_EX_CHECKBOXES : 0);
    while (SendMessageW(m_table, LVM_DELETECOLUMN, 0, 0))
        ;
    for (size_t column = 0; column < table.Columns().size(); ++column) {
        std::wstring title = WideFromUtf8(table.Columns()[column]);
        LVCOLUMNW heading{};
        heading.mask = LVCF_TEXT | LVCF_WIDTH;
        heading.pszText = title.data();
        heading.cx = 100;
        SendMessageW(m_table, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&heading));
    }
    int index = 0;
    for (const CToolTableRow& row : table.Rows()) {
        for (size_t column = 0; column < table.Columns().size(); ++column) {
            std::wstring text = WideFromUtf8(column < row.cells.size() ? row.cells[column] : "");
            LVITEMW item{};
            item.iItem = index;
            item.iSubItem = int(column);
            item.pszText = text.data();
            item.mask = LVIF_TEXT;
            if (column == 0) {
                item.mask |= LVIF_PARAM;
                item.lParam = LPARAM(row.key);
                SendMessageW(m_table, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            } else {
                SendMessageW(m_table, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
            }
        }
        LVITEMW state{};
        state.stateMask = (tickable ? LVIS_STATEIMAGEMASK : 0) | LVIS_SELECTED | LVIS_FOCUSED;
        // No box for a row that cannot be ticked; 1 an empty box, 2 a ticked one.
        state.state = tickable ? INDEXTOSTATEIMAGEMASK(row.tickable ? (row.ticked ? 2 : 1) : 0) : 0;
        if (LPARAM(row.key) == selectedKey)
            state.state |= LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(m_table, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
        ++index;
    }
    for (size_t column = 0; column < table.Columns().size(); ++column)
        SendMessageW(m_table, LVM_SETCOLUMNWIDTH, column, LVSCW_AUTOSIZE_USEHEADER);
    SendMessageW(m_table, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_table, nullptr, TRUE);
    m_filling = wasFilling;
}

void CToolWindow::SetDetail(const std::string& text) {
    SetWindowTextW(m_detail, Crlf(WideFromUtf8(text)).c_str());
}

void CToolWindow::EnableCommand(ToolCommand command, bool enabled) {
    if (const auto found = m_commands.find(command); found != m_commands.end())
        EnableWindow(found->second, enabled);
}

void CToolWindow::ShowWorkRunning(bool running) {
    for (const CFieldControls& field : m_fields) {
        EnableWindow(field.control, !running);
        if (field.browse != nullptr)
            EnableWindow(field.browse, !running);
    }
    for (const auto& [command, button] : m_commands)
        EnableWindow(button, !running);
    SendMessageW(m_progress, PBM_SETPOS, 0, 0);
    ShowWindow(m_progress, running ? SW_SHOWNA : SW_HIDE);
    ShowWindow(m_cancel, running ? SW_SHOWNA : SW_HIDE);
    if (running)
        SendMessageW(m_window, WM_NEXTDLGCTL, WPARAM(m_cancel), TRUE);
}

// Both come on the work's threads: posted, never sent, as this thread may be waiting.
void CToolWindow::PostWorkProgress(int done) {
    PostMessageW(m_progress, PBM_SETPOS, WPARAM(done), 0);
}

void CToolWindow::PostWorkEnded() {
    PostMessageW(m_window, WM_WORK_ENDED, 0, 0);
}

void CToolWindow::ShowMessage(const std::string& cp932Text) {
    ShowMessageBox(m_window, cp932Text);
}

bool CToolWindow::AskYesNo(const std::string& cp932Text) {
    return AskYesNoBox(m_window, cp932Text);
}

std::optional<std::string> CToolWindow::AskOpenPath(const CFileRequest& request) {
    return AskFilePath(m_window, request, false);
}

std::optional<std::string> CToolWindow::AskSavePath(const CFileRequest& request) {
    return AskFilePath(m_window, request, true);
}

void CToolWindow::CopyToClipboard(const std::string& text) {
    CopyTextToClipboard(m_window, text);
}

void CToolWindow::OpenTool(ToolKind kind) {
    CToolWindow tool(m_instance, kind, m_files);
    tool.DoModal(m_window);
}
