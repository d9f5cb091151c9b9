#pragma once

#include "ui/presenter/SearchPresenter.h"
#include "ui/presenter/SearchView.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>

// The main dialog as a Windows dialog box (template IDD_SEARCH_DIALOG): it draws,
// keeps its layout and forwards the user's actions to its presenter. A search runs on
// a thread of its own, so that the window keeps painting and can cancel it.
class CSearchWindow final : public ISearchView {
public:
    CSearchWindow(HINSTANCE instance, std::string settingsPath, CStartPaths startPaths);
    ~CSearchWindow() override;
    CSearchWindow(const CSearchWindow&) = delete;
    CSearchWindow& operator=(const CSearchWindow&) = delete;

    // Runs the dialog modally until it closes.
    void DoModal();

    // ISearchView
    std::string GetDefinitionText() const override;
    std::string GetTargetText() const override;
    void SetDefinitionText(const std::string& text) override;
    void SetTargetText(const std::string& text) override;
    void SetResultText(const std::string& cp932Text) override;
    void EnableSaveAs(bool enabled) override;
    void ShowMessage(const std::string& cp932Text) override;
    std::optional<std::string> AskOpenPath(const CFileRequest& request) override;
    std::optional<std::string> AskSavePath(const CFileRequest& request) override;
    void EnablePathControls(bool enabled) override;
    void ShowSearchRunning(bool running) override;
    void PostSearchProgress(int done) override;
    void PostSearchEnded() override;
    void OpenTool(ToolKind kind, const CToolFiles& files) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL OnInitDialog();
    void OnCommand(int id);
    bool OnSysCommand(UINT command);
    bool OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info) const;
    void OnDropFiles(HDROP drop);
    void SetTexts();
    void ShowToolsMenu();

    std::string BoxText(int id) const;
    void SetBoxText(int id, const std::string& utf8);

    HINSTANCE m_instance;
    HWND m_window = nullptr;
    HICON AppIcon = nullptr;
    HICON m_smallIcon = nullptr;
    // The window as the template made it: the smallest it may become.
    RECT InitialWindowRect{};
    // The client area the controls are laid out for: the template's, then the one of
    // the last size notification that moved them.
    RECT PreviousClientRect{};
    // Both rectangles are taken: size notifications before WM_INITDIALOG move nothing.
    bool m_laidOut = false;
    CStartPaths m_startPaths;
    CSearchPresenter m_presenter;

    // The bar made for a search's progress.
    HWND m_progress = nullptr;
};
