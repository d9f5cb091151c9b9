/*
 * Draws the main dialog and passes calls between its widgets and m_presenter: clicks go to the
 * presenter, which answers through the methods that set texts, enable buttons and ask for paths.
 * The constructor creates the controls before OnInitDialog, where the presenter starts to work
 * with them. A running search reports through the two Post methods, which queue their work onto
 * the user-interface thread. The window menu and F1 meet in OnSysCommand, and resizeEvent moves
 * the controls by the change since PreviousClientRect.
 */
#include "ui/qt/SearchDialog.h"

#include "messages/MessageCatalog.h"
#include "platform/TextCodec.h"
#include "ui/qt/AboutDialog.h"
#include "ui/qt/AppIcon.h"
#include "ui/qt/DialogUnits.h"
#include "ui/qt/FileDialogs.h"
#include "ui/qt/MessageBoxes.h"
#include "ui/qt/PathDrop.h"
#include "ui/qt/Resources.h"
#include "ui/qt/ToolDialog.h"
#include "ui/qt/UiText.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>

namespace {

QString FromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// Without fileDialogs, Qt's own dialogs are used. The same object later serves the tool windows,
// so a replacement given here reaches them too.
CSearchDialog::CSearchDialog(QString settingsPath, std::shared_ptr<CFileDialogs> fileDialogs,
                             QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      AppIcon(LoadAppIcon()),
      m_fileDialogs(fileDialogs ? std::move(fileDialogs) : std::make_shared<CQtFileDialogs>()),
      m_presenter(*this, settingsPath.toStdString()) {
    setWindowTitle(FromUtf8(TEXT_MAIN_CAPTION));
    // Must come before CreateControls, which measures its dialog units from font().
    setFont(MakeDialogFont(MAIN_DIALOG_POINT_SIZE));
    CreateControls();
    OnInitDialog();
}

// A dialog can be destroyed without a close event, so the presenter is told here too. After a
// close event this is a further call of OnClose, which has to allow for it.
CSearchDialog::~CSearchDialog() {
    m_presenter.OnClose();
}

void CSearchDialog::CreateControls() {
    const CDialogUnits units(font());
    // Takes dialog units: with base units of 8 by 16 pixels, the definition box's 56, 16, 121, 14
    // become 112, 32, 242, 28 pixels.
    auto place = [&](QWidget* control, int x, int y, int width, int height) {
        control->setGeometry(units.MapDialogRect(x, y, width, height));
    };
    // The id is stored as a property of the widget. GetDlgItem does not read it but has its own
    // switch, so a new control that must be found by id needs a case there too.
    auto button = [&](MessageId text, int id) {
        auto* control = new QPushButton(UiText(text), this);
        control->setProperty("controlId", id);
        return control;
    };
    auto pathBox = [&](int id) {
        auto* control = new QLineEdit(this);
        control->setProperty("controlId", id);
        return control;
    };

    // Created in tab order.
    auto* definitionLabel = new QLabel(UiText(MessageId::DefinitionLabel), this);
    place(definitionLabel, 7, 19, 46, 8);
    m_definitionBox = pathBox(IDC_DEFINITION_PATH);
    place(m_definitionBox, 56, 16, 121, 14);
    // A mnemonic key in the label's text, if it has one, moves the focus to this buddy.
    definitionLabel->setBuddy(m_definitionBox);
    m_browseDefinition = button(MessageId::BrowseButton, IDC_BROWSE_DEFINITION);
    place(m_browseDefinition, 181, 16, 50, 14);

    auto* targetLabel = new QLabel(UiText(MessageId::TargetLabel), this);
    place(targetLabel, 7, 42, 40, 8);
    m_targetBox = pathBox(IDC_TARGET_PATH);
    place(m_targetBox, 56, 39, 121, 14);
    targetLabel->setBuddy(m_targetBox);
    m_browseTarget = button(MessageId::BrowseButton, IDC_BROWSE_TARGET);
    place(m_browseTarget, 181, 39, 50, 14);

    m_search = button(MessageId::SearchButton, IDC_SEARCH);
    place(m_search, 181, 63, 50, 14);
    // Return pressed in a path box clicks this button.
    m_search->setDefault(true);

    // The tool windows, in the free space left of Search.
    m_tools = button(MessageId::ToolsButton, IDC_TOOLS);
    place(m_tools, 127, 63, 50, 14);
    // Push buttons in a dialog are auto-default: with the focus on it, this one would otherwise
    // become the default in place of Search.
    m_tools->setAutoDefault(false);
    auto* toolsMenu = new QMenu(m_tools);
    // Each lambda takes its own copy of kind, because the loop's pairs are gone by the time an
    // action is triggered.
    for (const auto& [text, kind] : {std::pair{MessageId::ToolCheckItem, ToolKind::Check},
                                     {MessageId::ToolRepairItem, ToolKind::Repair},
                                     {MessageId::ToolMakeItem, ToolKind::Make}})
        connect(toolsMenu->addAction(UiText(text)), &QAction::triggered, this,
                [this, kind = kind] { m_presenter.OnTool(kind); });
    m_tools->setMenu(toolsMenu);

    m_result = new QPlainTextEdit(this);
    m_result->setProperty("controlId", int(IDC_RESULT));
    place(m_result, 7, 90, 224, 78);
    m_result->setReadOnly(true);
    m_result->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_result->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_result->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab moves on to the next control instead of being kept by the text box.
    m_result->setTabChangesFocus(true);

    m_saveAs = button(MessageId::SaveAsButton, IDC_SAVE_AS);
    place(m_saveAs, 162, 175, 69, 14);
    m_saveAs->setEnabled(false);

    // Shown only while a search runs: the bytes of the target read, and Cancel.
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, CBackgroundSearch::PROGRESS_RANGE);
    m_progress->setTextVisible(false);
    place(m_progress, 7, 175, 100, 14);
    m_progress->hide();
    m_cancel = new QPushButton(UiText(MessageId::CancelButton), this);
    place(m_cancel, 110, 175, 48, 14);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] { CancelSearch(); });

    // The dialog is its QObject parent and deletes it, so no pointer is kept.
    new CPathDrop(this, m_definitionBox, m_targetBox, m_presenter);

    // Puts Tools before Search, although Search was created first; without this chain Tab would
    // follow the order of creation.
    setTabOrder(m_definitionBox, m_browseDefinition);
    setTabOrder(m_browseDefinition, m_targetBox);
    setTabOrder(m_targetBox, m_browseTarget);
    setTabOrder(m_browseTarget, m_tools);
    setTabOrder(m_tools, m_search);
    setTabOrder(m_search, m_result);
    setTabOrder(m_result, m_saveAs);

    connect(m_search, &QPushButton::clicked, this, [this] { StartSearch(); });
    connect(m_browseDefinition, &QPushButton::clicked, this,
            [this] { m_presenter.OnBrowseDefinition(); });
    connect(m_browseTarget, &QPushButton::clicked, this, [this] { m_presenter.OnBrowseTarget(); });
    connect(m_saveAs, &QPushButton::clicked, this, [this] { m_presenter.OnSaveAs(); });

    // The window is still hidden, so Qt holds the resize event back until it is shown. The first
    // resizeEvent then finds the controls in place.
    resize(units.X(238), units.Y(196));
}

void CSearchDialog::OnInitDialog() {
    // Linux desktops give a dialog no system menu of its own: this window menu
    // stands in for it, with the about item after a separator at its end.
    m_windowMenu = new QMenu(this);
    struct Item {
        std::optional<MessageId> text; // none: a separator
        int command;
    };
    const Item items[] = {{MessageId::MenuRestore, SC_RESTORE},
                          {MessageId::MenuMinimize, SC_MINIMIZE},
                          {MessageId::MenuMaximize, SC_MAXIMIZE},
                          {std::nullopt, 0},
                          {MessageId::MenuClose, SC_CLOSE}};
    for (const Item& item : items) {
        if (!item.text) {
            m_windowMenu->addSeparator();
            continue;
        }
        QAction* action = m_windowMenu->addAction(UiText(*item.text));
        // The command travels in the action's data, where both the triggered handler and
        // ShowWindowMenu read it.
        action->setData(item.command);
    }
    m_windowMenu->addSeparator();
    for (const auto& [text, command] : {std::pair{MessageId::ToolCheckItem, IDM_TOOL_CHECK},
                                        {MessageId::ToolRepairItem, IDM_TOOL_REPAIR},
                                        {MessageId::ToolMakeItem, IDM_TOOL_MAKE}})
        m_windowMenu->addAction(UiText(text))->setData(command);
    const QString aboutText = UiText(MessageId::AboutMenuItem);
    // An empty text leaves out the item together with its separator.
    if (!aboutText.isEmpty()) {
        m_windowMenu->addSeparator();
        m_windowMenu->addAction(aboutText)->setData(int(IDM_ABOUTBOX));
    }
    // One handler serves the whole menu, so a new item needs both its data here and a case in
    // OnSysCommand.
    connect(m_windowMenu, &QMenu::triggered, this,
            [this](QAction* action) { OnSysCommand(action->data().toInt()); });
    auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(menuKey, &QShortcut::activated, this,
            [this] { ShowWindowMenu(mapToGlobal(QPoint(0, 0))); });
    // Under a window manager Alt+Space opens the manager's own menu: F1 opens the
    // about box too, as does the window menu of a right click on the background.
    auto* aboutKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(aboutKey, &QShortcut::activated, this, [this] { OnSysCommand(IDM_ABOUTBOX); });

    setWindowIcon(AppIcon);

    // The controls and the window menu exist by now, so the presenter can set texts and enable
    // buttons from here on.
    m_presenter.OnInitDialog();

    // Base is the background of a text box. With the button colour there, the read-only result
    // looks different from the boxes that take typing.
    QPalette palette = m_result->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    m_result->setPalette(palette);

    m_definitionBox->setFocus();
}

// Gives nullptr for an id not listed. The progress bar and Cancel carry no id, so they cannot be
// found this way.
QWidget* CSearchDialog::GetDlgItem(int id) const {
    switch (id) {
    case IDC_DEFINITION_PATH:
        return m_definitionBox;
    case IDC_BROWSE_DEFINITION:
        return m_browseDefinition;
    case IDC_SEARCH:
        return m_search;
    case IDC_TARGET_PATH:
        return m_targetBox;
    case IDC_BROWSE_TARGET:
        return m_browseTarget;
    case IDC_RESULT:
        return m_result;
    case IDC_SAVE_AS:
        return m_saveAs;
    case IDC_TOOLS:
        return m_tools;
    }
    return nullptr;
}

// QString converts to and from std::string as UTF-8, so the path texts need no codec here, unlike
// the result text, which comes as CP932.
std::string CSearchDialog::GetDefinitionText() const {
    return m_definitionBox->text().toStdString();
}

std::string CSearchDialog::GetTargetText() const {
    return m_targetBox->text().toStdString();
}

void CSearchDialog::SetDefinitionText(const std::string& text) {
    m_definitionBox->setText(QString::fromStdString(text));
}

void CSearchDialog::SetTargetText(const std::string& text) {
    m_targetBox->setText(QString::fromStdString(text));
}

void CSearchDialog::SetResultText(const std::string& cp932Text) {
    // Replaces the whole text, and the cursor goes back to its start.
    m_result->setPlainText(QString::fromStdString(Cp932ToUtf8(cp932Text)));
}

void CSearchDialog::EnableSaveAs(bool enabled) {
    m_saveAs->setEnabled(enabled);
}

// The leading :: below is needed: without it the name finds this method, which takes one argument,
// and the call does not compile.
void CSearchDialog::ShowMessage(const std::string& cp932Text) {
    ::ShowMessage(this, cp932Text);
}

std::optional<std::string> CSearchDialog::AskOpenPath(const CFileRequest& request) {
    return m_fileDialogs->AskPath(this, request, false);
}

std::optional<std::string> CSearchDialog::AskSavePath(const CFileRequest& request) {
    return m_fileDialogs->AskPath(this, request, true);
}

void CSearchDialog::OnSysCommand(int id) {
    // Clears the low four bits: 0xF063 becomes 0xF060 and still matches SC_CLOSE. The IDM_ ids
    // must therefore have these bits zero, or their cases are not reached. An id that matches no
    // case does nothing.
    switch (id & 0xFFF0) {
    case IDM_ABOUTBOX: {
        CAboutDialog about(this);
        about.exec();
        break;
    }
    case IDM_TOOL_CHECK:
        m_presenter.OnTool(ToolKind::Check);
        break;
    case IDM_TOOL_REPAIR:
        m_presenter.OnTool(ToolKind::Repair);
        break;
    case IDM_TOOL_MAKE:
        m_presenter.OnTool(ToolKind::Make);
        break;
    case SC_MINIMIZE:
        showMinimized();
        break;
    case SC_MAXIMIZE:
        showMaximized();
        break;
    case SC_RESTORE:
        showNormal();
        break;
    case SC_CLOSE:
        close();
        break;
    }
}

// The states are worked out anew at each opening: on a maximized window Restore and Minimize are
// enabled and Maximize is not.
void CSearchDialog::ShowWindowMenu(const QPoint& globalPos) {
    const bool minimized = isMinimized();
    const bool maximized = isMaximized();
    for (QAction* action : m_windowMenu->actions()) {
        // A separator has no data, which reads as 0 and matches no case.
        switch (action->data().toInt()) {
        case SC_RESTORE:
            action->setEnabled(minimized || maximized);
            break;
        case SC_MINIMIZE:
            action->setEnabled(!minimized);
            break;
        case SC_MAXIMIZE:
            action->setEnabled(!maximized);
            break;
        }
    }
    // popup returns at once; the choice arrives later through the menu's triggered signal.
    m_windowMenu->popup(globalPos);
}

void CSearchDialog::contextMenuEvent(QContextMenuEvent* event) {
    // Only a right click on the dialog's own background (or a static text) opens
    // the window menu; the controls keep their own menus.
    QWidget* child = childAt(event->pos());
    // A request from the keyboard has another reason and is passed on, as is a click on a control
    // other than a label.
    if (event->reason() == QContextMenuEvent::Mouse &&
        (child == nullptr || qobject_cast<QLabel*>(child) != nullptr)) {
        ShowWindowMenu(event->globalPos());
        event->accept();
        return;
    }
    event->ignore();
}

void CSearchDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The first event only sets the starting point: dx and dy below come out as 0, and the
    // controls stay where CreateControls put them.
    if (m_firstSize) {
        PreviousClientRect = rect();
        InitialWindowRect = frameGeometry();
        // The window cannot be made smaller than it opened.
        setMinimumSize(size());
        m_firstSize = false;
    }
    // While minimized, PreviousClientRect is left as it is, so the next change is measured from
    // the last size the controls were laid out for.
    if (m_result == nullptr || isMinimized())
        return;

    // Growing from 476 by 392 to 500 by 400 gives dx = 24 and dy = 8: the result box gets that
    // much larger, Save As moves by both, and the progress bar and Cancel only move down by 8.
    const int dx = width() - PreviousClientRect.width();
    const int dy = height() - PreviousClientRect.height();
    const QRect result = m_result->geometry();
    m_result->setGeometry(result.x(), result.y(), result.width() + dx, result.height() + dy);
    m_saveAs->move(m_saveAs->pos() + QPoint(dx, dy));
    m_progress->move(m_progress->pos() + QPoint(0, dy));
    m_cancel->move(m_cancel->pos() + QPoint(0, dy));
    // Each change is measured from the last one; without this line the same growth would be added
    // again at the next event.
    PreviousClientRect = rect();
}

void CSearchDialog::EnablePathControls(bool enabled) {
    // Tools is switched together with the path controls; Search is switched in ShowSearchRunning
    // and Save As in EnableSaveAs.
    const std::initializer_list<QWidget*> controls = {m_definitionBox, m_browseDefinition,
                                                      m_targetBox, m_browseTarget, m_tools};
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

void CSearchDialog::ShowSearchRunning(bool running) {
    m_search->setEnabled(!running);
    // Reset at the start and at the end, so that a new search does not begin with the old bar.
    m_progress->setValue(0);
    m_progress->setVisible(running);
    m_cancel->setVisible(running);
    // Search has just been disabled and cannot keep the focus; on Cancel, the space bar stops the
    // search.
    if (running)
        m_cancel->setFocus();
}

// Both come on the search's threads. Qt drops what reaches a dialog that is gone, and
// the dialog waits for the search before it goes.
void CSearchDialog::PostSearchProgress(int done) {
    // The lambda runs later, from the dialog's event loop, so it holds its own copy of done.
    QMetaObject::invokeMethod(
        this, [this, done] { m_progress->setValue(done); }, Qt::QueuedConnection);
}

void CSearchDialog::OpenTool(ToolKind kind, const CToolFiles& files) {
    // Lives only for this call: exec runs until the tool window closes, and the window is
    // destroyed on return.
    CToolDialog tool(kind, files, m_fileDialogs, this);
    tool.exec();
}

void CSearchDialog::PostSearchEnded() {
    // Queued calls run in the order they were posted, so progress posted before the end is drawn
    // before OnSearchEnded runs.
    QMetaObject::invokeMethod(
        this, [this] { m_presenter.OnSearchEnded(); }, Qt::QueuedConnection);
}

void CSearchDialog::closeEvent(QCloseEvent* event) {
    // QDialog::closeEvent below calls reject, so OnEscape is asked after OnClose. If it answers
    // false, the dialog stays visible and the close event is ignored.
    m_presenter.OnClose();
    QDialog::closeEvent(event);
}

// Reached by the Escape key and by closing the window; the dialog goes only when OnEscape returns
// true.
void CSearchDialog::reject() {
    if (m_presenter.OnEscape())
        QDialog::reject();
}
