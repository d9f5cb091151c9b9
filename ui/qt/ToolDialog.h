#pragma once

#include "ui/presenter/ToolPresenter.h"
#include "ui/presenter/ToolView.h"

#include <QDialog>
#include <map>
#include <memory>

class CFileDialogs;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QWidget;

// A tool window (check, repair, make), modal over the main dialog: its controls built
// from the layout its presenter gives, a table in Qt's item view, the selected row's
// detail, progress and Cancel while work runs. It draws and forwards; the presenter
// decides.
class CToolDialog : public QDialog, public IToolView {
    Q_OBJECT
public:
    CToolDialog(ToolKind kind, CToolFiles files, std::shared_ptr<CFileDialogs> fileDialogs,
                QWidget* parent);
    ~CToolDialog() override;

    CToolPresenter& Presenter() { return *m_presenter; }
    QTableWidget* GetTable() const { return m_table; }
    QPlainTextEdit* GetDetailBox() const { return m_detail; }
    QPushButton* GetCommandButton(ToolCommand command) const;
    QWidget* GetFieldControl(ToolField field) const;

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

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape during work cancels it; otherwise it closes the window.
    void reject() override;

private:
    void CreateControls(const CToolLayout& layout);

    CToolFiles m_files;
    std::shared_ptr<CFileDialogs> m_fileDialogs;
    std::unique_ptr<CToolPresenter> m_presenter;
    bool m_opened = false;
    // Keeps the table's sort and the presenter's order one: rows are redrawn, never
    // sorted by the view.
    bool m_filling = false;

    std::map<ToolField, QWidget*> m_fields;
    std::map<ToolCommand, QPushButton*> m_commands;
    std::vector<QWidget*> m_offWhileWorking;
    QTableWidget* m_table = nullptr;
    QPlainTextEdit* m_detail = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_close = nullptr;
};
