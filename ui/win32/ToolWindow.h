#pragma once

#include "ui/presenter/ToolPresenter.h"
#include "ui/presenter/ToolView.h"

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A tool window (check, repair, make) of wib2.exe, modal over its owner: controls made
// at run time from the layout its presenter gives, the table in a ListView, the
// selected row's detail, progress and Cancel while work runs. It draws and forwards;
// the presenter decides.
class CToolWindow final : public IToolView {
public:
    CToolWindow(HINSTANCE instance, ToolKind kind, CToolFiles files);
    ~CToolWindow() override;
    CToolWindow(const CToolWindow&) = delete;
    CToolWindow& operator=(const CToolWindow&) = delete;

    // Runs the window modally over owner until it closes.
    void DoModal(HWND owner);

    // IToolView
    std::string GetField(ToolField field) const override;
    void SetField(ToolField field, const std::string& text) override;
    void SetTable(const CToolTable& table) override;
    void SetDetail(const std::string& text) override;
    void EnableCommand(ToolCommand command, bool enabled) override;
    void ShowWorkRunning(bool running) override;
    void PostWorkProgress(int done) override;
    void PostWorkEnded() override;
    void ShowMessage(const std::string& cp932Text) override;
    bool AskYesNo(const std::string& cp932Text) override;
    std::optional<std::string> AskOpenPath(const CFileRequest& request) override;
    std::optional<std::string> AskSavePath(const CFileRequest& request) override;
    void CopyToClipboard(const std::string& text) override;
    void OpenTool(ToolKind kind) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void CreateControls();
    void PlaceControls();
    void OnCommand(int id);
    INT_PTR OnNotify(const NMHDR& header);
    HWND Make(const wchar_t* windowClass, const std::wstring& text, DWORD style, int id);

    HINSTANCE m_instance;
    CToolFiles m_files;
    std::unique_ptr<CToolPresenter> m_presenter;
    CToolLayout m_layout;
    HWND m_window = nullptr;
    HFONT m_fixedFont = nullptr;
    bool m_filling = false;
    bool m_inTick = false;

    struct CFieldControls {
        CToolFieldSpec spec;
        HWND label = nullptr, control = nullptr, browse = nullptr;
    };
    std::vector<CFieldControls> m_fields;
    std::map<ToolCommand, HWND> m_commands;
    HWND m_table = nullptr, m_detail = nullptr, m_progress = nullptr, m_cancel = nullptr,
         m_close = nullptr;
};
