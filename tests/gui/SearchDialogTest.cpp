// The main dialog driven as a user would: paths typed, buttons clicked, the
// result box and Save As read back; message boxes and file dialogs replaced.
#include "GuiTestSupport.h"

#include "engine/SearchError.h"
#include "platform/File.h"
#include "ui/presenter/PrivateProfile.h"
#include "ui/qt/AboutDialog.h"
#include "ui/qt/DialogUnits.h"
#include "ui/qt/Resources.h"
#include "ui/qt/SearchDialog.h"

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <map>
#include <memory>

namespace {

// A target with a 64-bit ELF-like header 16 bytes in, and a definition that finds
// it and prints two values with Japanese labels.
const std::string TARGET = std::string(16, '\xCC') +
                           "\x7F"
                           "ELF"
                           "\x02\x34\x12" +
                           std::string(8, '\0');

// The header in TARGET starts after 16 filler bytes, so Magic is 0x10 and prints as 00000010.
// Magic+5 passes 7F 45 4C 46 02 and lands on the bytes 34 12, which read as a little-endian 16-bit
// value give 1234. Changing TARGET or an offset here means changing both expected results below.
std::string GoodDefinition() {
    return Cp932(QStringLiteral("; ヘッダ\r\n[Magic]\r\nTYPE=PATTERN\r\nVALUE=7F 45 4C 46\r\n\r\n"
                                "[Machine]\r\nTYPE=REFERENCE\r\nVALUE=Magic+5\r\nLENGTH=2\r\n\r\n"
                                "[FORMAT]\r\n位置=(Magic:08X)\r\n種別=(Machine:04X)\r\n.\r\n"));
}
// The same result in two forms: this one is what the result box holds, in Unicode with "\n" line
// ends.
const QString GOOD_RESULT = QStringLiteral("位置=00000010\n種別=1234\n");
// The form handed to Save As: CP932 with CR LF.
const std::string GOOD_RESULT_BYTES = Cp932(QStringLiteral("位置=00000010\r\n種別=1234\r\n"));

const char BAD_DEFINITION[] = "[Magic]\r\nTYPE=PATTERN\r\nSTART=x\r\nTYPE=pattern\r\n";
// TARGET has CC bytes as filler but no AA, so this pattern cannot match. The section name shows up
// at the end of the expected message.
const char NOT_FOUND_DEFINITION[] = "[Missing]\r\nTYPE=PATTERN\r\nVALUE=AA BB CC DD\r\n";

// Any other kind of widget, such as the result box, gives a null string. QString compares that as
// equal to "", which is what the row for the result box expects.
QString ControlText(QWidget* control) {
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->text();
    if (auto* box = qobject_cast<QLineEdit*>(control))
        return box->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    return {};
}

} // namespace

// Counts the paint events of a widget while it lives.
class CPaintCounter : public QObject {
public:
    // Neither the widget nor the count is owned. Both must outlive the counter, because the
    // destructor still uses the widget and each paint event writes to the count.
    CPaintCounter(QWidget* widget, int& count) : m_widget(widget), m_count(count) {
        widget->installEventFilter(this);
    }
    ~CPaintCounter() override { m_widget->removeEventFilter(this); }
    // Returning false lets the event go on to the widget, so counting does not stop the painting.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    QWidget* m_widget;
    int& m_count;
};

// Qt Test runs the private slots as tests, calling init() before and cleanup() after each one, and
// for each data row too. A slot ending in _data only supplies rows to the test of the same name.
// So every row starts with a new folder, no settings file and a newly built dialog, and no state
// passes from row to row. Helpers belong in the plain private part above, or they would be run as
// tests.
class SearchDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_folder; // holds every file; its name is Japanese on purpose
    // Only a path at first. init() does not create its folder either, so a settings file that
    // exists later was written by the dialog or by the test itself.
    QString m_settings;
    // Shared with the dialog: a test queues answers here, and reads back the requests, through the
    // same object the dialog calls.
    std::shared_ptr<CFakeFileDialogs> m_files;
    std::unique_ptr<CMessageCapture> m_messages;
    std::unique_ptr<CSearchDialog> m_dialog;
    QString m_savedWorkingFolder;

    QString PathOf(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    // Gives null when the id belongs to another kind of control. The callers use the result
    // unchecked, so pass only ids of line edits; Button() and ResultBox() work the same way.
    QLineEdit* Box(int id) const { return qobject_cast<QLineEdit*>(m_dialog->GetDlgItem(id)); }
    QPushButton* Button(int id) const {
        return qobject_cast<QPushButton*>(m_dialog->GetDlgItem(id));
    }
    QPlainTextEdit* ResultBox() const {
        return qobject_cast<QPlainTextEdit*>(m_dialog->GetDlgItem(IDC_RESULT));
    }
    // The stored paths are read when a dialog is built, so a test that changes the settings or the
    // language needs a new one. When the result is assigned to m_dialog, the new dialog is
    // complete before the old one is destroyed.
    std::unique_ptr<CSearchDialog> MakeDialog() {
        return std::make_unique<CSearchDialog>(m_settings, m_files);
    }
    // An absent file or key gives the empty default, which is how a test sees that nothing was
    // stored. The value is decoded from CP932, so it can be compared with the text of a box.
    QString StoredPath(const char* key) const {
        return FromCp932(GetPrivateProfileString(PROFILE_SECTION, key, "",
                                                 QFile::encodeName(m_settings).toStdString()));
    }
    // The path a row names: a file prepared in the folder, or a special case.
    QString Prepare(const QString& kind) {
        // The empty path stands for a box left blank.
        if (kind == QLatin1String("none"))
            return QString();
        // Names a file that is not created here, so the path check has to fail.
        if (kind == QLatin1String("missing"))
            return PathOf(QStringLiteral("無い.wib"));
        // A folder exists, so it gets past the check for a missing path and fails only when it is
        // opened.
        if (kind == QLatin1String("folder"))
            return m_folder;
        // Built on the first call and then kept. In "nul" the good definition is followed by a NUL
        // and a line of garbage; the result must be the same as for "good", which shows that
        // reading stops at the NUL.
        static const std::map<QString, std::string> contents = {
            {QStringLiteral("good"), GoodDefinition()},
            {QStringLiteral("bad"), BAD_DEFINITION},
            {QStringLiteral("notfound"), NOT_FOUND_DEFINITION},
            {QStringLiteral("empty"), std::string()},
            {QStringLiteral("nul"), GoodDefinition() + std::string(1, '\0') + "garbage\r\n"},
            {QStringLiteral("target"), TARGET},
        };
        // The kind is part of the name, so several kinds can lie side by side in the folder.
        // Preparing one again writes the same bytes to the same path, so earlier paths stay good.
        const QString path = PathOf(kind + QStringLiteral("定義.wib"));
        // at() throws for a kind that is not in the table, so a misspelt row cannot pass
        // unnoticed.
        WriteBytes(path, contents.at(kind));
        return path;
    }
    // Works for failing searches as well: if no search is running after the click, the wait ends
    // at once. If the wait times out, the check returns from this helper only and the calling test
    // carries on to its own checks.
    void Search(const QString& definition, const QString& target) {
        Box(IDC_DEFINITION_PATH)->setText(definition);
        Box(IDC_TARGET_PATH)->setText(target);
        QTest::mouseClick(Button(IDC_SEARCH), Qt::LeftButton);
        // The search runs on a thread of its own: its end comes back through the loop.
        QTRY_VERIFY(!m_dialog->IsSearching());
    }
    // A definition whose pattern only the whole of a large, sparse target answers.
    void PrepareLongSearch(QString& definition, QString& target) {
        definition = PathOf(QStringLiteral("long.wib"));
        // The target below reads as zeros throughout, so FF FF FF FF is found nowhere and the
        // search cannot end early with a match.
        WriteBytes(definition, "[P]\r\nTYPE=PATTERN\r\nVALUE=FF FF FF FF\r\n");
        target = PathOf(QStringLiteral("large.bin"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The cast comes before the shift because 8 << 30 is 8 GiB, more than a 32-bit int can
        // hold.
        QVERIFY(file.resize(qint64(8) << 30)); // costs no disk
    }

private slots:
    // The message capture is in place before the dialog is built, so a message from its
    // constructor would be collected too, not shown. The working folder is changed first for a
    // similar reason: nothing the dialog does may touch the folder the tests were started from.
    void init() {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_folder = m_temp->path() + QStringLiteral("/日本語");
        QVERIFY(QDir().mkpath(m_folder));
        m_settings = m_temp->path() + QStringLiteral("/config/wib2.ini");
        // The work file goes to the current folder.
        m_savedWorkingFolder = QDir::currentPath();
        QDir::setCurrent(m_temp->path());
        m_files = std::make_shared<CFakeFileDialogs>();
        m_messages = std::make_unique<CMessageCapture>();
        m_dialog = MakeDialog();
    }

    // The order matters. The dialog goes first, while its message capture and its folder still
    // exist. Then the earlier message presenter is put back, and the working folder is left before
    // it is deleted along with the temporary folder.
    void cleanup() {
        m_dialog.reset();
        m_messages.reset();
        QDir::setCurrent(m_savedWorkingFolder);
        m_temp.reset();
    }

    // Positions and sizes are in dialog units, which scale with the font, so the rows hold for any
    // font the dialog ends up with. An id of -1 marks a static text, which the test looks up by
    // its wording. Only Save As starts disabled, as there is no result yet.
    void controlsFollowTheTemplate_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("dialogUnits");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("definition label")
            << -1 << "定義ファイル(&D)" << QRect(7, 19, 46, 8) << true;
        QTest::newRow("definition box")
            << int(IDC_DEFINITION_PATH) << "" << QRect(56, 16, 121, 14) << true;
        QTest::newRow("browse definition")
            << int(IDC_BROWSE_DEFINITION) << "参照..." << QRect(181, 16, 50, 14) << true;
        QTest::newRow("target label") << -1 << "検索対象(&T)" << QRect(7, 42, 40, 8) << true;
        QTest::newRow("target box") << int(IDC_TARGET_PATH) << "" << QRect(56, 39, 121, 14) << true;
        QTest::newRow("browse target")
            << int(IDC_BROWSE_TARGET) << "参照..." << QRect(181, 39, 50, 14) << true;
        QTest::newRow("search") << int(IDC_SEARCH) << "検索(&S)" << QRect(181, 63, 50, 14) << true;
        QTest::newRow("result") << int(IDC_RESULT) << "" << QRect(7, 90, 224, 78) << true;
        QTest::newRow("save as") << int(IDC_SAVE_AS) << "名前を付けて保存(&A)"
                                 << QRect(162, 175, 69, 14) << false;
    }

    void controlsFollowTheTemplate() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QRect, dialogUnits);
        QFETCH(bool, enabled);

        // Base units measured here, not taken from the dialog's own conversion.
        const QFontMetrics metrics(m_dialog->font());
        // The average letter width is rounded in whole numbers, so keep the integer divisions. If
        // the 52 letters take 728 pixels, 728 / 26 = 28, then (28 + 1) / 2 = 14, and a horizontal
        // unit is 14 / 4 = 3.5 pixels.
        const int letters = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        const double unitX = ((letters / 26 + 1) / 2) / 4.0;
        const double unitY = metrics.height() / 8.0;
        // Adding a half before the cut to int rounds to the nearest pixel: 121 units at 1.75 are
        // 211.75 and give 212.
        auto px = [](int units, double unit) { return int(units * unit + 0.5); };
        const QRect expected(px(dialogUnits.x(), unitX), px(dialogUnits.y(), unitY),
                             px(dialogUnits.width(), unitX), px(dialogUnits.height(), unitY));

        QWidget* control = m_dialog->GetDlgItem(id);
        // A label is found by its text, so for these rows the text comparison below cannot fail
        // and the position is the real check. A wrong text shows up earlier, as a label that is
        // not found or a wrong widget.
        if (id == -1) {
            for (QLabel* label : m_dialog->findChildren<QLabel*>())
                if (label->text() == text)
                    control = label;
        }
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), expected);
        QCOMPARE(ControlText(control), text);
        QCOMPARE(control->isEnabled(), enabled);
        // The size of the whole dialog does not depend on the row; it is checked again with each
        // one.
        QCOMPARE(m_dialog->size(), QSize(px(238, unitX), px(196, unitY)));
    }

    void dialogFontIsTheJapaneseGothic() {
        // QFontInfo tells which font is really in use, while QFont only tells which was asked for.
        // Without one of the listed families installed, this test fails and prints the substitute.
        const QFontInfo info(m_dialog->font());
        QVERIFY2(QStringList({"MS UI Gothic", "IPAPGothic", "IPAGothic"}).contains(info.family()),
                 qPrintable(info.family()));
        QCOMPARE(m_dialog->font().pointSize(), 10);
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("wib2"));
    }

    void controlsBehaveAsTheTemplateSays() {
        // The default button is the one Enter presses from a line edit, which enterRunsSearch()
        // depends on.
        QVERIFY(Button(IDC_SEARCH)->isDefault());
        for (int id : {IDC_BROWSE_DEFINITION, IDC_BROWSE_TARGET, IDC_SAVE_AS})
            QVERIFY(!Button(id)->isDefault());
        QPlainTextEdit* result = ResultBox();
        QVERIFY(result->isReadOnly());
        QCOMPARE(result->lineWrapMode(), QPlainTextEdit::NoWrap);
        // The background has the colour of a button, marking the box as read-only.
        QCOMPARE(result->palette().color(QPalette::Base),
                 result->palette().color(QPalette::Button));
        // Mnemonics of the static texts lead to the box after them.
        for (QLabel* label : m_dialog->findChildren<QLabel*>()) {
            // A label without &D is taken to be the one for the target, which works because the
            // dialog is expected to have just two labels.
            const int id = label->text().contains(QStringLiteral("&D")) ? IDC_DEFINITION_PATH
                                                                        : IDC_TARGET_PATH;
            QCOMPARE(label->buddy(), m_dialog->GetDlgItem(id));
        }

        // Focus exists only in a window that is shown, so the checks from here on need the dialog
        // open.
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        QCOMPARE(QApplication::focusWidget(), m_dialog->GetDlgItem(IDC_DEFINITION_PATH));
        const int order[] = {IDC_DEFINITION_PATH, IDC_BROWSE_DEFINITION,
                             IDC_TARGET_PATH,     IDC_BROWSE_TARGET,
                             IDC_SEARCH,          IDC_RESULT,
                             IDC_SAVE_AS};
        QList<QWidget*> expected, chain;
        for (int id : order)
            expected << m_dialog->GetDlgItem(id);
        QWidget* at = expected.front();
        // The focus chain is a ring through all widgets of the window, including ones that are not
        // in the list, such as labels. Only the listed controls are collected, and the walk ends
        // when it is back at the first box. Their relative order is what counts.
        do {
            if (expected.contains(at))
                chain << at;
            at = at->nextInFocusChain();
        } while (at != expected.front());
        QCOMPARE(chain, expected);
    }

    // Definition and target are kinds for Prepare(). The rows fix two sorts of failure. When a
    // path is missing or cannot be opened, no paths are stored and Save As stays as it was, though
    // the box is emptied. When both files open but the definition or the run fails, the paths are
    // stored and Save As is disabled. A message left empty means that no message box may appear.
    void search_data() {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("afterSuccess");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("saveAsEnabled");
        QTest::addColumn<bool>("pathsSaved");

        const QString noMessage;
        const QString definitionMissing =
            QStringLiteral("定義ファイルが見つかりませんでした。パスを指定してください。");
        const QString targetMissing =
            QStringLiteral("検索対象が見つかりませんでした。パスを指定してください。");
        QTest::newRow("empty definition box")
            << "none"
            << "target" << false << definitionMissing << "" << false << false;
        QTest::newRow("missing definition")
            << "missing"
            << "target" << false << definitionMissing << "" << false << false;
        QTest::newRow("empty target box")
            << "good"
            << "none" << false << targetMissing << "" << false << false;
        QTest::newRow("missing target")
            << "good"
            << "missing" << false << targetMissing << "" << false << false;
        QTest::newRow("definition is a folder")
            << "folder"
            << "target" << false << "定義ファイルを開けませんでした。"
            << "" << false << false;
        QTest::newRow("target is a folder") << "good"
                                            << "folder" << false << "検索対象を開けませんでした。"
                                            << "" << false << false;
        QTest::newRow("bad line") << "bad"
                                  << "target" << false
                                  << "行4の指定が正しくありません。\n\"TYPE=pattern\""
                                  << "" << false << true;
        // The expected text comes from the program's own table plus the section name. The row
        // "failed run after success" spells the same message out, so a change in the wording is
        // noticed there.
        QTest::newRow("failed run")
            << "notfound"
            << "target" << false
            << FromCp932(std::string(
                             SearchErrorMessage(SearchError::PatternNotFound, Language::Japanese)))
                       .replace("\r\n", "\n") +
                   "Missing"
            << "" << false << true;
        QTest::newRow("success") << "good"
                                 << "target" << false << noMessage << GOOD_RESULT << true << true;
        // A definition without content is a success with an empty result: Save As is enabled and
        // can write an empty file.
        QTest::newRow("empty definition") << "empty"
                                          << "target" << false << noMessage << "" << true << true;
        QTest::newRow("definition ends at NUL")
            << "nul"
            << "target" << false << noMessage << GOOD_RESULT << true << true;
        QTest::newRow("path check after success")
            << "none"
            << "target" << true << definitionMissing << "" << true << false;
        QTest::newRow("open failure after success")
            << "good"
            << "folder" << true << "検索対象を開けませんでした。"
            << "" << true << false;
        QTest::newRow("bad line after success")
            << "bad"
            << "target" << true << "行4の指定が正しくありません。\n\"TYPE=pattern\""
            << "" << false << true;
        QTest::newRow("failed run after success")
            << "notfound"
            << "target" << true << "パターンが見つかりませんでした。\nMissing"
            << "" << false << true;
    }

    void search() {
        QFETCH(QString, definition);
        QFETCH(QString, target);
        QFETCH(bool, afterSuccess);
        QFETCH(QString, message);
        QFETCH(QString, result);
        QFETCH(bool, saveAsEnabled);
        QFETCH(bool, pathsSaved);

        // Both good files are made for every row, since their paths are also what the settings
        // must still hold when a later search stores nothing.
        const QString goodDefinition = Prepare(QStringLiteral("good"));
        const QString goodTarget = Prepare(QStringLiteral("target"));
        // Puts a result, an enabled Save As and stored paths in place, so the second search shows
        // what it keeps and what it clears. The messages are emptied so that only those of the
        // second search are compared.
        if (afterSuccess) {
            Search(goodDefinition, goodTarget);
            QCOMPARE(ResultBox()->toPlainText(), GOOD_RESULT);
            m_messages->Clear();
        }

        const QString definitionPath = Prepare(definition);
        const QString targetPath = Prepare(target);
        Search(definitionPath, targetPath);

        // The whole list is compared, so a second message box fails the test just as a missing one
        // does.
        QCOMPARE(m_messages->Texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(ResultBox()->toPlainText(), result);
        QCOMPARE(Button(IDC_SAVE_AS)->isEnabled(), saveAsEnabled);
        const std::string bytes = m_dialog->GetResultBytes();
        // The copy is needed because replace() changes the string in place, and result is used
        // again below.
        QCOMPARE(FromCp932(bytes), QString(result).replace("\n", "\r\n"));
        // Compared as raw bytes too: two different byte strings could decode to the same text and
        // pass the check above.
        if (result == GOOD_RESULT)
            QVERIFY(bytes == GOOD_RESULT_BYTES);
        // The boxes keep what was typed.
        QCOMPARE(Box(IDC_DEFINITION_PATH)->text(), definitionPath);
        QCOMPARE(Box(IDC_TARGET_PATH)->text(), targetPath);

        // Three cases: this search stored its own paths, it did not and those of the earlier
        // success remain, or nothing was ever stored. With "path check after success" the settings
        // still name the good definition, although the box is empty.
        const QString savedDefinition = pathsSaved     ? definitionPath
                                        : afterSuccess ? goodDefinition
                                                       : QString();
        const QString savedTarget = pathsSaved ? targetPath : afterSuccess ? goodTarget : QString();
        QCOMPARE(StoredPath(PROFILE_KEY_DEFINITION), savedDefinition);
        QCOMPARE(StoredPath(PROFILE_KEY_TARGET), savedTarget);
        // The settings file appears with the first search that gets as far as storing its paths,
        // not when the dialog opens.
        QCOMPARE(QFile::exists(m_settings), pathsSaved || afterSuccess);
        // The work file lives only during the run.
        QVERIFY(!QFile::exists(QStringLiteral("wib.tmp")));
    }

    void enterRunsSearch() {
        m_dialog->show();
        // Key handling depends on the active window, so waiting until it is merely visible would
        // not be enough.
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        Box(IDC_DEFINITION_PATH)->setText(Prepare(QStringLiteral("good")));
        Box(IDC_TARGET_PATH)->setText(Prepare(QStringLiteral("target")));
        // The key goes to a line edit, not to the button, so the search starts only if Enter is
        // passed on to the default button.
        QTest::keyClick(Box(IDC_TARGET_PATH), Qt::Key_Return);
        QTRY_VERIFY(!m_dialog->IsSearching());
        QCOMPARE(ResultBox()->toPlainText(), GOOD_RESULT);
        // Enter must run the search without closing the dialog.
        QVERIFY(m_dialog->isVisible());
    }

    void pathsAreRestoredAtStart() {
        const QString definition = PathOf(QStringLiteral("定義 ファイル.wib"));
        const QString target = PathOf(QStringLiteral("検索対象.exe"));
        // The folder for the settings is not made by init(), and WriteBytes() does not report a
        // file it cannot open.
        QVERIFY(QDir().mkpath(QFileInfo(m_settings).path()));
        // A settings file as the Windows program leaves it: CP932, CR LF.
        WriteBytes(m_settings, "[wib]\r\nPATH_DEFINE=" + Cp932(definition) +
                                   "\r\nPATH_TARGET=" + Cp932(target) + "\r\n");
        // The dialog from init() was built before the file existed, so only a new one can show
        // these paths.
        m_dialog = MakeDialog();
        QCOMPARE(Box(IDC_DEFINITION_PATH)->text(), definition);
        QCOMPARE(Box(IDC_TARGET_PATH)->text(), target);
        // Restored paths are no result: there is nothing to save until a search has run.
        QVERIFY(!Button(IDC_SAVE_AS)->isEnabled());
    }

    void savedPathsAreCp932() {
        Search(Prepare(QStringLiteral("good")), Prepare(QStringLiteral("target")));
        const std::optional<std::string> content = ReadBytes(m_settings);
        QVERIFY(content.has_value());
        // Looks for the raw bytes in the file. StoredPath() would go through the program's own
        // reading, which could hide a wrong encoding if writing and reading shared the mistake.
        QVERIFY(content->find("PATH_DEFINE=" + Cp932(PathOf(QStringLiteral("good定義.wib")))) !=
                std::string::npos);
        // A dialog started afterwards shows them again.
        m_dialog = MakeDialog();
        QCOMPARE(Box(IDC_DEFINITION_PATH)->text(), PathOf(QStringLiteral("good定義.wib")));
    }

    // Each row ties a browse button to the box it fills and to what it must ask the file dialog
    // for. The filter lists pairs of a name and its patterns, separated by "|" and ended by "||".
    void browse_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("defaultExtension");
        QTest::addColumn<QString>("initialName");
        QTest::addColumn<QString>("filter");
        QTest::newRow("definition")
            << int(IDC_BROWSE_DEFINITION) << int(IDC_DEFINITION_PATH) << ".wib"
            << "検索定義ファイル"
            << "wibﾌｧｲﾙ (*.wib)|*.wib||";
        QTest::newRow("target")
            << int(IDC_BROWSE_TARGET) << int(IDC_TARGET_PATH) << ""
            << "検索対象ファイル"
            << "実行ﾌｧｲﾙ (*.exe;*.dll;*.ocx)|*.exe;*.dll;*.ocx|すべてのﾌｧｲﾙ (*.*)|*.*||";
    }

    void browse() {
        QFETCH(int, button);
        QFETCH(int, box);
        QFETCH(QString, defaultExtension);
        QFETCH(QString, initialName);
        QFETCH(QString, filter);

        Box(box)->setText(QStringLiteral("before"));
        // Answers are taken from the front: the first click gets nullopt, which stands for Cancel,
        // and the second gets a path.
        m_files->answers = {std::nullopt, PathOf(QStringLiteral("選んだ"))};
        QTest::mouseClick(Button(button), Qt::LeftButton); // cancelled
        QCOMPARE(Box(box)->text(), QStringLiteral("before"));
        QTest::mouseClick(Button(button), Qt::LeftButton);
        QCOMPARE(Box(box)->text(), PathOf(QStringLiteral("選んだ")));

        // The cancelled call counts too, because the fake dialog records a request before it
        // answers.
        QCOMPARE(m_files->calls.size(), size_t(2));
        const CFakeFileDialogs::Call& call = m_files->calls.back();
        QVERIFY(!call.save);
        QCOMPARE(call.request.defaultExtension, defaultExtension);
        // Checked apart from the comparison above, since QString treats null and "" as equal
        // there. The target row needs an extension that is empty but not null.
        QVERIFY(!call.request.defaultExtension.isNull());
        QCOMPARE(call.request.initialFileName, initialName);
        QCOMPARE(call.request.filter, filter);
        // Browsing remembers nothing.
        QVERIFY(!QFile::exists(m_settings));
        QVERIFY(m_messages->Texts().isEmpty());
    }

    // A chosen name that starts with "/" is used as it is; others lie in the test folder, so "."
    // is that folder itself. The expected content is compared only when saving succeeds and the
    // path is not a device.
    void saveAs_data() {
        QTest::addColumn<bool>("searchSucceeds");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("failed");
        const QString result = FromCp932(GOOD_RESULT_BYTES);
        QTest::newRow("new file") << true << "out.txt" << result << false;
        QTest::newRow("over a longer file") << true << "existing.txt" << result << false;
        QTest::newRow("empty box after a path check") << false << "existing.txt"
                                                      << "" << false;
        QTest::newRow("device") << true << "/dev/null"
                                << "" << false;
        QTest::newRow("missing folder") << true << "無い/out.txt"
                                        << "keep" << true;
        QTest::newRow("folder") << true << "."
                                << "" << true;
    }

    void saveAs() {
        QFETCH(bool, searchSucceeds);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(bool, failed);

        const QString definition = Prepare(QStringLiteral("good"));
        const QString target = Prepare(QStringLiteral("target"));
        Search(definition, target);
        // The empty path fails the path check, which empties the result box but leaves Save As
        // enabled. Saving then has to write an empty file. The message this causes is cleared
        // below.
        if (!searchSucceeds)
            Search(QString(), target);
        m_messages->Clear();
        QVERIFY(Button(IDC_SAVE_AS)->isEnabled());
        const QString shown = ResultBox()->toPlainText();

        const QString path = chosen.startsWith(QLatin1Char('/')) ? chosen : PathOf(chosen);
        // Much longer than the result, so a save that overwrote the start without cutting the file
        // would leave a tail of "x" and fail the comparison.
        WriteBytes(PathOf(QStringLiteral("existing.txt")), std::string(4096, 'x'));
        m_files->answers = {path};
        QTest::mouseClick(Button(IDC_SAVE_AS), Qt::LeftButton);

        QCOMPARE(m_files->calls.size(), size_t(1));
        const CFileDialogRequest& request = m_files->calls[0].request;
        QVERIFY(m_files->calls[0].save);
        QCOMPARE(request.defaultExtension, QString(""));
        QCOMPARE(request.initialFileName, QStringLiteral("出力ファイル"));
        QCOMPARE(request.filter, QString::fromUtf8(TEXT_OUTPUT_FILTER));
        if (failed) {
            QCOMPARE(
                m_messages->Texts(),
                QStringList{QStringLiteral("ファイルに保存できませんでした。\n\"") + path + "\""});
        } else {
            QVERIFY(m_messages->Texts().isEmpty());
            // Reading a device back tells nothing about what was written to it.
            if (!path.startsWith(QStringLiteral("/dev/")))
                QVERIFY(ReadBytes(path) == Cp932(written));
        }
        // Saving never touches the result box; no temporary file is left behind.
        QCOMPARE(ResultBox()->toPlainText(), shown);
        // QDir leaves out names that start with a dot unless Hidden is given, so without that flag
        // a leftover file would go unseen.
        QCOMPARE(QDir(m_folder).entryList(QStringList{QStringLiteral(".wib2-save-*")},
                                          QDir::Hidden | QDir::Files),
                 QStringList());
    }

    // While a long search runs the window paints, takes typing and shows progress;
    // Cancel (here Escape) stops it before the target is read, keeping the result box
    // and Save As as they were, with no message.
    void cancelStopsALongSearch_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape") << true;
    }
    // Starts from a finished search, so that there is a result and an enabled Save As for the
    // cancelled one to preserve. The checks in the middle depend on the long search still running;
    // they end by confirming that it is.
    void cancelStopsALongSearch() {
        QFETCH(bool, byEscape);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        Search(Prepare(QStringLiteral("good")), Prepare(QStringLiteral("target")));
        QCOMPARE(ResultBox()->toPlainText(), GOOD_RESULT);

        QString definition, target;
        PrepareLongSearch(definition, target);
        int furthest = 0;
        // Keeps the highest value seen, so it does not matter if the bar is set back when the
        // search ends.
        connect(m_dialog->GetProgressBar(), &QProgressBar::valueChanged,
                [&furthest](int value) { furthest = std::max(furthest, value); });
        Box(IDC_DEFINITION_PATH)->setText(definition);
        Box(IDC_TARGET_PATH)->setText(target);
        QTest::mouseClick(Button(IDC_SEARCH), Qt::LeftButton);
        QVERIFY(m_dialog->IsSearching());
        QVERIFY(!Button(IDC_SEARCH)->isEnabled());
        QVERIFY(m_dialog->GetCancelButton()->isVisible());
        // Values reach the bar while events are handled, so this waits in the loop until the
        // search has made some progress.
        QTRY_VERIFY(furthest > 0);

        // Painted while the search runs; the paths it took cannot be changed meanwhile.
        int paints = 0;
        // In a scrolling text box the paint events go to the viewport, not to the box itself.
        // update() only asks for a repaint; the wait below lets it happen.
        CPaintCounter counter(ResultBox()->viewport(), paints);
        ResultBox()->viewport()->update();
        QTRY_VERIFY(paints > 0);
        for (const int id :
             {IDC_DEFINITION_PATH, IDC_BROWSE_DEFINITION, IDC_TARGET_PATH, IDC_BROWSE_TARGET})
            QVERIFY(!m_dialog->GetDlgItem(id)->isEnabled());
        // The box is disabled, so the typed letter must not reach it.
        QTest::keyClicks(Box(IDC_TARGET_PATH), QStringLiteral("x"));
        QCOMPARE(Box(IDC_TARGET_PATH)->text(), target);
        QVERIFY(m_dialog->IsSearching());

        if (byEscape)
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(m_dialog->GetCancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_dialog->IsSearching());
        QVERIFY(furthest < 1000);
        // Escape closes an ordinary QDialog. Here it may only stop the search and must leave the
        // window open.
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(ResultBox()->toPlainText(), GOOD_RESULT);
        QVERIFY(Button(IDC_SAVE_AS)->isEnabled());
        QVERIFY(Button(IDC_SEARCH)->isEnabled());
        QVERIFY(Box(IDC_TARGET_PATH)->isEnabled());
        QVERIFY(!m_dialog->GetCancelButton()->isVisible());
        QCOMPARE(m_messages->Texts(), QStringList());
    }

    // Closing the window during a search cancels it and ends cleanly.
    void closingDuringASearchCancelsIt() {
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        QString definition, target;
        PrepareLongSearch(definition, target);
        Box(IDC_DEFINITION_PATH)->setText(definition);
        Box(IDC_TARGET_PATH)->setText(target);
        QTest::mouseClick(Button(IDC_SEARCH), Qt::LeftButton);
        QVERIFY(m_dialog->IsSearching());
        // close() gives false if the window refuses. The checks after it run without a wait, so
        // the search must have ended by the time close() returns.
        QVERIFY(m_dialog->close());
        QVERIFY(!m_dialog->IsSearching());
        QVERIFY(!m_dialog->isVisible());
        QTest::qWait(50); // the search's last report, if queued, finds nothing to do
        QCOMPARE(m_messages->Texts(), QStringList());
    }

    // Under an English locale the dialog and its messages are English (a path in a
    // message keeps its characters); the result text is the same.
    void speaksEnglishUnderAnEnglishLocale() {
        // Failed checks return early from a test, so the variable is put back by a scope guard.
        // Otherwise the tests that follow would run in English and fail on their Japanese texts.
        const QByteArray saved = qgetenv("LANGUAGE");
        qputenv("LANGUAGE", "C");
        const auto restore = qScopeGuard([&] { qputenv("LANGUAGE", saved); });
        // The dialog from init() was built under the old setting, so a new one is needed to see
        // the change.
        m_dialog = MakeDialog();
        QCOMPARE(Button(IDC_SEARCH)->text(), QStringLiteral("&Search"));
        QCOMPARE(Button(IDC_SAVE_AS)->text(), QStringLiteral("Save &As..."));
        QCOMPARE(Button(IDC_BROWSE_TARGET)->text(), QStringLiteral("Browse..."));
        QCOMPARE(m_dialog->GetCancelButton()->text(), QStringLiteral("Cancel"));
        // Separators have no text to compare and are left out. The order of the items is checked
        // as well.
        QStringList menu;
        for (QAction* action : m_dialog->GetWindowMenu()->actions())
            if (!action->isSeparator())
                menu << action->text();
        QCOMPARE(menu, QStringList({"&Restore", "Mi&nimize", "Ma&ximize", "&Close\tAlt+F4",
                                    "&Check patterns...", "&Repair from an older build...",
                                    "&Make an entry...", "&About wib2..."}));
        QCOMPARE(Button(IDC_TOOLS)->text(), QStringLiteral("Too&ls"));
        const QString missing = Prepare(QStringLiteral("missing"));
        // The path has Japanese characters, and these must come through unchanged inside the
        // English message.
        Search(missing, Prepare(QStringLiteral("target")));
        QCOMPARE(m_messages->Texts(), QStringList{"No definition file was found at \"" + missing +
                                                  "\". Give its path."});
        Search(Prepare(QStringLiteral("good")), Prepare(QStringLiteral("target")));
        QCOMPARE(ResultBox()->toPlainText(), GOOD_RESULT);
    }

    void saveAsCancelledWritesNothing() {
        Search(Prepare(QStringLiteral("good")), Prepare(QStringLiteral("target")));
        m_files->answers = {std::nullopt};
        // Taken after the search, which puts its own files into the folder, and with hidden names,
        // so that a temporary file left by Save As would be noticed.
        const QStringList before = QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden);
        QTest::mouseClick(Button(IDC_SAVE_AS), Qt::LeftButton);
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden), before);
        QCOMPARE(ResultBox()->toPlainText(), GOOD_RESULT);
        QVERIFY(m_messages->Texts().isEmpty());
    }

    void platformFailureEndsOnlyTheCommand() {
        // The exception is thrown from inside the file dialog call. It must end up as a single
        // message and not escape from the click.
        m_files->beforeAnswer = [] { throw CFileException("/x", "read", EIO); };
        QTest::mouseClick(Button(IDC_BROWSE_DEFINITION), Qt::LeftButton);
        QCOMPARE(m_messages->Texts().size(), 1);
        // Only the start is compared: the text after the colon describes the system error and can
        // vary.
        QVERIFY(
            m_messages->Texts()[0].startsWith(QStringLiteral("\"/x\" を読み込めませんでした: ")));
        // The dialog goes on working.
        m_files->beforeAnswer = nullptr;
        Search(Prepare(QStringLiteral("good")), Prepare(QStringLiteral("target")));
        QCOMPARE(ResultBox()->toPlainText(), GOOD_RESULT);
    }

    // Two rows change one direction only, so a mix-up of width and height cannot pass.
    void resize_data() {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("40 x 30") << 40 << 30;
        QTest::newRow("wider only") << 100 << 0;
        QTest::newRow("taller only") << 0 << 57;
    }

    void resize() {
        QFETCH(int, dx);
        QFETCH(int, dy);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        const QSize opened = m_dialog->size();
        std::map<int, QRect> before;
        // Measured once the window is open, so the comparison starts from the real positions and
        // not from template values.
        for (int id : {IDC_DEFINITION_PATH, IDC_BROWSE_DEFINITION, IDC_TARGET_PATH,
                       IDC_BROWSE_TARGET, IDC_SEARCH, IDC_RESULT, IDC_SAVE_AS})
            before[id] = m_dialog->GetDlgItem(id)->geometry();

        m_dialog->resize(opened + QSize(dx, dy));
        // A window system may apply the new size a little later, hence the wait.
        QTRY_COMPARE(m_dialog->size(), opened + QSize(dx, dy));
        // The result box takes up the extra space, Save As moves with the lower right corner and
        // the rest stays put. For 40 x 30 the box gets 40 wider and 30 taller, and Save As moves
        // 40 right and 30 down.
        for (const auto& [id, rect] : before) {
            QRect expected = rect;
            if (id == IDC_RESULT)
                expected.setSize(rect.size() + QSize(dx, dy));
            else if (id == IDC_SAVE_AS)
                expected.translate(dx, dy);
            QCOMPARE(m_dialog->GetDlgItem(id)->geometry(), expected);
        }

        // Back to the size it opened with: everything where it was.
        m_dialog->resize(opened);
        QTRY_COMPARE(m_dialog->size(), opened);
        for (const auto& [id, rect] : before)
            QCOMPARE(m_dialog->GetDlgItem(id)->geometry(), rect);
    }

    void cannotShrinkBelowTheOpeningSize() {
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        const QSize opened = m_dialog->size();
        QCOMPARE(m_dialog->minimumSize(), opened);
        // The rectangle of the first opening must be recorded by the time the window is shown.
        QVERIFY(!m_dialog->GetInitialWindowRect().isNull());
        const QRect saveAs = m_dialog->GetDlgItem(IDC_SAVE_AS)->geometry();
        m_dialog->resize(opened - QSize(50, 40));
        // A plain wait, because the expected size is the one the window already has: QTRY_COMPARE
        // would pass at once and miss a shrink that came later.
        QTest::qWait(20);
        QCOMPARE(m_dialog->size(), opened);
        QCOMPARE(m_dialog->GetDlgItem(IDC_SAVE_AS)->geometry(), saveAs);
        // Growing and shrinking later keeps the first size as the minimum.
        m_dialog->resize(opened + QSize(80, 80));
        QTRY_COMPARE(m_dialog->size(), opened + QSize(80, 80));
        QCOMPARE(m_dialog->minimumSize(), opened);
    }

    void maximizeAndRestoreMoveTheControlsBack() {
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        const QSize opened = m_dialog->size();
        const QRect result = m_dialog->GetDlgItem(IDC_RESULT)->geometry();
        const QRect saveAs = m_dialog->GetDlgItem(IDC_SAVE_AS)->geometry();
        // Goes through the command handler itself, without opening the window menu.
        m_dialog->OnSysCommand(SC_MAXIMIZE);
        QTRY_VERIFY(m_dialog->size() != opened);
        // The maximized size depends on the screen, so the growth is measured here and the
        // expected positions follow from it.
        const QSize grown = m_dialog->size() - opened;
        QCOMPARE(m_dialog->GetDlgItem(IDC_RESULT)->geometry(),
                 QRect(result.topLeft(), result.size() + grown));
        QCOMPARE(m_dialog->GetDlgItem(IDC_SAVE_AS)->geometry(),
                 saveAs.translated(grown.width(), grown.height()));
        m_dialog->OnSysCommand(SC_RESTORE);
        QTRY_COMPARE(m_dialog->size(), opened);
        QCOMPARE(m_dialog->GetDlgItem(IDC_RESULT)->geometry(), result);
        QCOMPARE(m_dialog->GetDlgItem(IDC_SAVE_AS)->geometry(), saveAs);
    }

    void windowMenuEndsWithTheAboutItem() {
        const QList<QAction*> actions = m_dialog->GetWindowMenu()->actions();
        // Must come first: the index below would be out of range in a shorter list.
        QVERIFY(actions.size() >= 2);
        QVERIFY(actions[actions.size() - 2]->isSeparator());
        // aboutItemShowsTheAboutBox() triggers the last item, so it relies on this one staying at
        // the end.
        QCOMPARE(actions.back()->text(), QStringLiteral("バージョン情報 wib2(&A)..."));
    }

    // A button is the exception: a right click on it must not bring up the window menu, while a
    // static text behaves like the background.
    void windowMenuOpens_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Alt+Space") << "key" << true;
        QTest::newRow("right click on the background") << "background" << true;
        QTest::newRow("right click on a static text") << "label" << true;
        QTest::newRow("right click on a button") << "button" << false;
    }

    void windowMenuOpens() {
        QFETCH(QString, how);
        QFETCH(bool, opens);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        QMenu* menu = m_dialog->GetWindowMenu();
        if (how == QLatin1String("key")) {
            QTest::keyClick(m_dialog.get(), Qt::Key_Space, Qt::AltModifier);
        } else {
            // So close to the corner there is no control, only the background of the dialog.
            QPoint at(3, 3);
            if (how == QLatin1String("label"))
                at = m_dialog->findChildren<QLabel*>().front()->geometry().center();
            else if (how == QLatin1String("button"))
                at = m_dialog->GetDlgItem(IDC_SEARCH)->geometry().center();
            // childAt() gives null over the bare background, and then the dialog itself receives
            // the event. Over a control the event goes to that control first, as a real click
            // would, so the label row also tests that it is passed on to the dialog.
            QWidget* receiver = m_dialog->childAt(at) ? m_dialog->childAt(at) : m_dialog.get();
            QContextMenuEvent event(QContextMenuEvent::Mouse, receiver->mapFrom(m_dialog.get(), at),
                                    m_dialog->mapToGlobal(at));
            QApplication::sendEvent(receiver, &event);
        }
        // A fixed wait, since the button row expects that nothing opens and there is no event to
        // wait for.
        QTest::qWait(20);
        QCOMPARE(menu->isVisible(), opens);
        // An open popup would take the input meant for later tests.
        menu->close();
    }

    // Under a window manager Alt+Space is the manager's: F1 opens the about box, from
    // any control.
    void f1ShowsTheAboutBox() {
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        QString title;
        // Set up before the key press, because the about box runs its own event loop and the click
        // does not return until it is closed. The callback runs inside that loop, while the local
        // variables it refers to are still alive. If no box opens, title stays empty and the
        // comparison fails.
        WhenModal<CAboutDialog>([&](CAboutDialog* about) {
            title = about->windowTitle();
            about->accept();
        });
        QTest::keyClick(m_dialog->GetDlgItem(IDC_DEFINITION_PATH), Qt::Key_F1);
        QCOMPARE(title, QStringLiteral("バージョン情報 wib2"));
    }

    void aboutItemShowsTheAboutBox() {
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        QString title;
        QStringList texts;
        bool iconShown = false;
        bool okIsDefault = false;
        QSize size;
        QWidget* parent = nullptr;
        // Everything is read before the button is clicked, since the click closes the box. The
        // checks come after the modal loop has ended, because a failed check inside the callback
        // would only leave the callback and could leave the box open.
        WhenModal<CAboutDialog>([&](CAboutDialog* about) {
            title = about->windowTitle();
            parent = about->parentWidget();
            size = about->size();
            // A label with a picture is taken for the icon, which must be 32 pixels wide; the
            // others add their text to the list.
            for (QLabel* label : about->findChildren<QLabel*>()) {
                if (!label->pixmap().isNull())
                    iconShown = label->pixmap().width() == 32;
                else
                    texts << label->text();
            }
            // The button texts follow the label texts in the same list, so the comparison below
            // also requires exactly one text label and one button.
            for (QPushButton* button : about->findChildren<QPushButton*>()) {
                texts << button->text();
                okIsDefault = button->isDefault();
                QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        // Does not return until the callback has closed the box.
        m_dialog->GetWindowMenu()->actions().back()->trigger();

        QCOMPARE(title, QStringLiteral("バージョン情報 wib2"));
        QCOMPARE(texts, (QStringList{"wib2 Version 2.0b", "OK"}));
        QVERIFY(iconShown);
        QVERIFY(okIsDefault);
        QCOMPARE(parent, m_dialog.get());
        // The about box is measured with a 9 point font, while the main dialog uses 10, so its
        // units differ from those of the main dialog.
        const CDialogUnits units(MakeDialogFont(9));
        QCOMPARE(size, QSize(units.X(235), units.Y(55)));
    }
};

// Supplies main(), with the application object the widgets need. The generated moc file is
// included after it because the test class, with its Q_OBJECT macro, is defined in this source
// file and not in a header.
QTEST_MAIN(SearchDialogTest)
#include "SearchDialogTest.moc"
