#include "ui/qt/ToolDialog.h"

#include "platform/TextCodec.h"
#include "ui/qt/FileDialogs.h"
#include "ui/qt/MessageBoxes.h"
#include "ui/qt/UiText.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

constexpr int KEY_ROLE = Qt::UserRole;

} // namespace

CToolDialog::CToolDialog(ToolKind kind, CToolFiles files, std::shared_ptr<CFileDialogs> fileDialogs,
                         QWidget* parent)
    : QDialog(parent), m_files(files),
      m_fileDialogs(fileDialogs ? std::move(fileDialogs) : std::make_shared<CQtFileDialogs>()),
      m_presenter(MakeToolPresenter(kind, *this, std::move(files))) {
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    CreateControls(m_presenter->Layout());
}

CToolDialog::~CToolDialog() {
    m_presenter->OnClose();
}

void CToolDialog::CreateControls(const CToolLayout& layout) {
    setWindowTitle(UiText(layout.caption));
    auto* column = new QVBoxLayout(this);

    auto* form = new QFormLayout();
    for (const CToolFieldSpec& spec : layout.fields) {
        QWidget* control = nullptr;
        if (spec.kind == ToolFieldKind::Choice) {
            auto* choice = new QComboBox(this);
            for (const std::string& text : spec.choices)
                choice->addItem(FromUtf8(text));
            control = choice;
            form->addRow(new QLabel(UiText(spec.label), this), choice);
        } else {
            auto* box = new QLineEdit(this);
            control = box;
            if (spec.kind == ToolFieldKind::Path) {
                auto* row = new QHBoxLayout();
                row->addWidget(box, 1);
                auto* browse = new QPushButton(UiText(MessageId::BrowseButton), this);
                connect(browse, &QPushButton::clicked, this,
                        [this, field = spec.field] { m_presenter->OnBrowse(field); });
                row->addWidget(browse);
                m_offWhileWorking.push_back(browse);
                form->addRow(new QLabel(UiText(spec.label), this), row);
            } else {
                form->addRow(new QLabel(UiText(spec.label), this), box);
            }
        }
        // The label's mnemonic moves the focus to its control.
        qobject_cast<QLabel*>(form->itemAt(form->rowCount() - 1, QFormLayout::LabelRole)->widget())
            ->setBuddy(control);
        m_fields[spec.field] = control;
        m_offWhileWorking.push_back(control);
    }
    column->addLayout(form);

    if (layout.hasTable) {
        m_table = new QTableWidget(this);
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->setSelectionMode(QAbstractItemView::SingleSelection);
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_table->verticalHeader()->hide();
        m_table->horizontalHeader()->setSectionsClickable(true);
        m_table->horizontalHeader()->setStretchLastSection(true);
        connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int section) { m_presenter->OnSortBy(size_t(section)); });
        connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) {
            if (m_filling || row < 0 || m_table->item(row, 0) == nullptr)
                return;
            m_presenter->OnRowSelected(m_table->item(row, 0)->data(KEY_ROLE).toULongLong());
        });
        connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
            if (m_filling || item->column() != 0 || !(item->flags() & Qt::ItemIsUserCheckable))
                return;
            m_presenter->OnRowTicked(item->data(KEY_ROLE).toULongLong(),
                                     item->checkState() == Qt::Checked);
        });
        auto* copyKey = new QShortcut(QKeySequence::Copy, m_table);
        copyKey->setContext(Qt::WidgetShortcut);
        connect(copyKey, &QShortcut::activated, this,
                [this] { m_presenter->OnCommand(ToolCommand::Copy); });
        column->addWidget(m_table, 3);
    }
    m_detail = new QPlainTextEdit(this);
    m_detail->setReadOnly(true);
    m_detail->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_detail->setTabChangesFocus(true);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    m_detail->setFont(fixed);
    column->addWidget(m_detail, layout.hasTable ? 1 : 3);

    auto* buttons = new QHBoxLayout();
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, CBackgroundTask::PROGRESS_RANGE);
    m_progress->setTextVisible(false);
    m_progress->hide();
    buttons->addWidget(m_progress, 1);
    m_cancel = new QPushButton(UiText(MessageId::CancelButton), this);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_presenter->OnEscape(); });
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    for (const CToolCommandSpec& spec : layout.commands) {
        auto* button = new QPushButton(UiText(spec.label), this);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                [this, command = spec.command] { m_presenter->OnCommand(command); });
        m_commands[spec.command] = button;
        m_offWhileWorking.push_back(button);
        buttons->addWidget(button);
    }
    if (const auto run = m_commands.find(ToolCommand::Run); run != m_commands.end())
        run->second->setDefault(true);
    m_close = new QPushButton(UiText(MessageId::CloseButton), this);
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    buttons->addWidget(m_close);
    column->addLayout(buttons);

    resize(layout.hasTable ? 760 : 560, layout.hasTable ? 480 : 360);
}

QPushButton* CToolDialog::GetCommandButton(ToolCommand command) const {
    const auto found = m_commands.find(command);
    return found == m_commands.end() ? nullptr : found->second;
}

QWidget* CToolDialog::GetFieldControl(ToolField field) const {
    const auto found = m_fields.find(field);
    return found == m_fields.end() ? nullptr : found->second;
}

std::string CToolDialog::GetField(ToolField field) const {
    QWidget* control = GetFieldControl(field);
    if (auto* box = qobject_cast<QLineEdit*>(control))
        return box->text().toStdString();
    if (auto* choice = qobject_cast<QComboBox*>(control))
        return std::to_string(choice->currentIndex());
    return std::string();
}

void CToolDialog::SetField(ToolField field, const std::string& text) {
    QWidget* control = GetFieldControl(field);
    if (auto* box = qobject_cast<QLineEdit*>(control))
        box->setText(FromUtf8(text));
    else if (auto* choice = qobject_cast<QComboBox*>(control))
        choice->setCurrentIndex(std::atoi(text.c_str()));
}

void CToolDialog::SetTable(const CToolTable& table) {
    if (m_table == nullptr)
        return;
    m_filling = true;
    const int current = m_table->currentRow();
    const QVariant currentKey = current >= 0 && m_table->item(current, 0)
                                    ? m_table->item(current, 0)->data(KEY_ROLE)
                                    : QVariant();
    m_table->clear();
    m_table->setColumnCount(int(table.Columns().size()));
    QStringList titles;
    for (const std::string& title : table.Columns())
        titles << FromUtf8(title);
    m_table->setHorizontalHeaderLabels(titles);
    m_table->setRowCount(int(table.Rows().size()));
    int row = 0;
    for (const CToolTableRow& line : table.Rows()) {
        for (size_t column = 0; column < table.Columns().size(); ++column) {
            auto* item = new QTableWidgetItem(
                column < line.cells.size() ? FromUtf8(line.cells[column]) : QString());
            item->setData(KEY_ROLE, qulonglong(line.key));
            if (line.marked) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                item->setForeground(QColor(0xB0, 0x00, 0x00));
            }
            if (column == 0 && line.tickable) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(line.ticked ? Qt::Checked : Qt::Unchecked);
            }
            m_table->setItem(row, int(column), item);
        }
        if (currentKey.isValid() && currentKey.toULongLong() == line.key)
            m_table->setCurrentCell(row, 0);
        ++row;
    }
    m_table->resizeColumnsToContents();
    m_filling = false;
}

void CToolDialog::SetDetail(const std::string& text) {
    m_detail->setPlainText(FromUtf8(text));
}

void CToolDialog::EnableCommand(ToolCommand command, bool enabled) {
    if (QPushButton* button = GetCommandButton(command))
        button->setEnabled(enabled);
}

void CToolDialog::ShowWorkRunning(bool running) {
    for (QWidget* control : m_offWhileWorking)
        control->setEnabled(!running);
    m_progress->setValue(0);
    m_progress->setVisible(running);
    m_cancel->setVisible(running);
    if (running)
        m_cancel->setFocus();
}

// Both come on the work's threads; the window waits for the work before it goes.
void CToolDialog::PostWorkProgress(int done) {
    QMetaObject::invokeMethod(
        this, [this, done] { m_progress->setValue(done); }, Qt::QueuedConnection);
}

void CToolDialog::PostWorkEnded() {
    QMetaObject::invokeMethod(
        this, [this] { m_presenter->OnWorkEnded(); }, Qt::QueuedConnection);
}

void CToolDialog::ShowMessage(const std::string& cp932Text) {
    ::ShowMessage(this, cp932Text);
}

bool CToolDialog::AskYesNo(const std::string& cp932Text) {
    return ::AskYesNo(this, cp932Text);
}

std::optional<std::string> CToolDialog::AskOpenPath(const CFileRequest& request) {
    return m_fileDialogs->AskPath(this, request, false);
}

std::optional<std::string> CToolDialog::AskSavePath(const CFileRequest& request) {
    return m_fileDialogs->AskPath(this, request, true);
}

void CToolDialog::CopyToClipboard(const std::string& text) {
    QApplication::clipboard()->setText(FromUtf8(text));
}

void CToolDialog::OpenTool(ToolKind kind) {
    CToolDialog tool(kind, m_files, m_fileDialogs, this);
    tool.exec();
}

void CToolDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    // After the window is drawn, so that work it starts shows its progress.
    QMetaObject::invokeMethod(
        this, [this] { m_presenter->OnOpen(); }, Qt::QueuedConnection);
}

void CToolDialog::closeEvent(QCloseEvent* event) {
    m_presenter->OnClose();
    QDialog::closeEvent(event);
}

void CToolDialog::reject() {
    if (m_presenter->OnEscape())
        QDialog::reject();
}
