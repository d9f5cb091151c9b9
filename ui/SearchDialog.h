#pragma once

#include <QDialog>
#include <QIcon>
#include <QRect>
#include <QString>
#include <memory>
#include <string>

class CFileDialogs;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The main dialog: two path boxes with browse buttons, Search, the result box and
// Save As.
class CSearchDialog : public QDialog {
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
    const QString& GetSettingsPath() const { return m_settingsPath; }
    // The bytes behind the result box's text, as Save As writes them.
    const std::string& GetResultBytes() const { return m_resultBytes; }
    // The window's rectangle when it was first sized; null before.
    QRect GetInitialWindowRect() const { return InitialWindowRect; }

    void LoadPaths();
    void SavePaths();

    void OnSearch();
    void OnSaveAs();
    void OnBrowseDefinition();
    void OnBrowseTarget();
    // A window-menu command (IDM_ABOUTBOX or one of the SC_ commands).
    void OnSysCommand(int id);
    // Opens the window menu at a global position.
    void ShowWindowMenu(const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    void OnInitDialog();
    void SetResultText(std::string cp932Text);
    void Browse(QLineEdit* box, const char* defaultExtension, const char* initialName,
                const char* filter);

    QIcon AppIcon;
    QString DefinitionPath;
    QString TargetPath;
    QRect InitialWindowRect;

    QString m_settingsPath;
    std::shared_ptr<CFileDialogs> m_fileDialogs;
    std::string m_resultBytes;
    // The client area after the last resize that moved the controls.
    QRect PreviousClientRect;
    bool m_firstSize = true;

    QLineEdit* m_definitionBox = nullptr;
    QPushButton* m_browseDefinition = nullptr;
    QLineEdit* m_targetBox = nullptr;
    QPushButton* m_browseTarget = nullptr;
    QPushButton* m_search = nullptr;
    QPlainTextEdit* m_result = nullptr;
    QPushButton* m_saveAs = nullptr;
    QMenu* m_windowMenu = nullptr;
};
