#pragma once

#include "ui/presenter/SearchPresenter.h"
#include "ui/presenter/SearchView.h"

#include <QDialog>
#include <QIcon>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <string>

class CFileDialogs;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The main dialog: two path boxes with browse buttons, Search, the result box and
// Save As. It draws and forwards the user's actions to its presenter, which decides
// what they do.
class CSearchDialog : public QDialog, public ISearchView {
    Q_OBJECT
public:
    // settingsPath: the settings file (DefaultSettingsPath() for the program).
    // fileDialogs: the Open and Save dialogs; Qt's own when none is given.
    explicit CSearchDialog(QString settingsPath,
                           std::shared_ptr<CFileDialogs> fileDialogs = nullptr,
                           QWidget* parent = nullptr);
    ~CSearchDialog() override;

    // The control of that id (see ControlId), nullptr for an unknown id.
    QWidget* GetDlgItem(int id) const;
    QMenu* GetWindowMenu() const { return m_windowMenu; }
    // The bytes behind the result box's text, as Save As writes them.
    const std::string& GetResultBytes() const { return m_presenter.GetResultBytes(); }
    CSearchPresenter& Presenter() { return m_presenter; }
    // The window's rectangle when it was first sized; null before.
    QRect GetInitialWindowRect() const { return InitialWindowRect; }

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

    // Search pressed: the presenter runs it off this thread; the dialog stays
    // responsive, shows the bytes of the target read and offers Cancel (Escape too).
    void StartSearch() { m_presenter.OnSearchPressed(); }
    void CancelSearch() { m_presenter.CancelSearch(); }
    bool IsSearching() const { return m_presenter.IsSearching(); }
    QProgressBar* GetProgressBar() const { return m_progress; }
    QPushButton* GetCancelButton() const { return m_cancel; }

    // A window-menu command (IDM_ABOUTBOX or one of the SC_ commands).
    void OnSysCommand(int id);
    // Opens the window menu at a global position.
    void ShowWindowMenu(const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Closing during a search cancels it and waits for its thread.
    void closeEvent(QCloseEvent* event) override;
    // Escape during a search cancels it; otherwise it closes the dialog.
    void reject() override;

private:
    void CreateControls();
    void OnInitDialog();

    QIcon AppIcon;
    QRect InitialWindowRect;

    std::shared_ptr<CFileDialogs> m_fileDialogs;
    CSearchPresenter m_presenter;
    // The client area after the last resize that moved the controls.
    QRect PreviousClientRect;
    bool m_firstSize = true;

    QLineEdit* m_definitionBox = nullptr;
    QPushButton* m_browseDefinition = nullptr;
    QLineEdit* m_targetBox = nullptr;
    QPushButton* m_browseTarget = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_tools = nullptr;
    QPlainTextEdit* m_result = nullptr;
    QPushButton* m_saveAs = nullptr;
    QMenu* m_windowMenu = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
};
