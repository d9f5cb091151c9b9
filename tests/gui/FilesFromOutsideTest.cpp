// Files given to the desktop application from outside: paths on its command line
// and files dropped onto the dialog.
#include "GuiTestSupport.h"

#include "ui/qt/PathDrop.h"
#include "ui/qt/Resources.h"
#include "ui/qt/SearchDialog.h"
#include "ui/qt/StartPaths.h"
#include "ui/presenter/PrivateProfile.h"

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// A target and a definition that finds its magic number at offset 4.
const std::string kTarget = "\xCC\xCC\xCC\xCC\x7F"
                            "ELF";
// The VALUE line spells the byte 7F followed by "ELF", the tail of kTarget. Four CC bytes stand
// before it, so the match is at offset 4 and the template line gives "magic=4". The literal of
// kTarget is split after \x7F because E is a hex digit and would otherwise become part of the
// escape.
const char kDefinition[] = "[Magic]\r\nTYPE=PATTERN\r\nVALUE=7F 45 4C 46\r\n"
                           "[FORMAT]\r\nmagic=(Magic:d)\r\n.\r\n";

// Where a drop lands in a row: a path box, or a part of the dialog that is no box.
enum class Spot { DefinitionBox, TargetBox, Label, SearchButton, ResultBox, Dialog };

} // namespace

// addColumn and QFETCH carry a Spot through Qt's meta-type system, which needs this declaration.
// It has to stand at global scope and before the first use of the type in a data table.
Q_DECLARE_METATYPE(Spot)

class FilesFromOutsideTest : public QObject {
    Q_OBJECT

private:
    // Owns the folder on disk that holds everything a test writes. It is released last, since the
    // settings file and the working folder lie inside it.
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_folder; // every file lives here; its name is Japanese on purpose
    QString m_settings;
    // The working folder is shared by the whole process, so init() notes it here and cleanup()
    // puts it back.
    QString m_savedWorkingFolder;
    // Created before the dialog and released after it, so it is in place for the dialog's whole
    // life. The tests read the shown texts from it, and an empty list means no message appeared.
    std::unique_ptr<CMessageCapture> m_messages;
    std::unique_ptr<CSearchDialog> m_dialog;

    // A plain join that neither cleans the path nor asks whether the file exists.
    QString PathOf(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    // Gives null when the control is not a line edit. Text() uses the result unchecked, so it may
    // only be asked for the two path boxes.
    QLineEdit* Box(int id) const { return qobject_cast<QLineEdit*>(m_dialog->GetDlgItem(id)); }
    QString Text(int id) const { return Box(id)->text(); }
    QPlainTextEdit* ResultBox() const {
        return qobject_cast<QPlainTextEdit*>(m_dialog->GetDlgItem(IDC_RESULT));
    }
    // A name of a row: "saved" for the path the settings file holds, a file name in
    // the folder otherwise.
    QString Expected(const QString& name) const {
        // init() writes the settings file through this same function, so what is saved and what
        // the rows expect cannot drift apart. The two "saved" names are reserved words here and
        // can't serve as file names in a row.
        if (name == QLatin1String("saved definition"))
            return PathOf(QStringLiteral("前回.wib"));
        if (name == QLatin1String("saved target"))
            return PathOf(QStringLiteral("前回.exe"));
        return PathOf(name);
    }
    QWidget* WidgetAt(Spot spot) const {
        switch (spot) {
        case Spot::DefinitionBox:
            return Box(IDC_DEFINITION_PATH);
        case Spot::TargetBox:
            return Box(IDC_TARGET_PATH);
        case Spot::Label:
            // Takes whichever label is found first. Any of them will do, as the row only needs a
            // spot that is not a path box.
            return m_dialog->findChild<QLabel*>();
        case Spot::SearchButton:
            return m_dialog->GetDlgItem(IDC_SEARCH);
        case Spot::ResultBox:
            // A text edit is a scroll area whose viewport covers the visible text, so a real drag
            // over the text meets the viewport and not the edit itself.
            return ResultBox()->viewport();
        case Spot::Dialog:
            return m_dialog.get();
        }
        // Reached by no listed Spot; it gives the function a value on every path.
        return nullptr;
    }
    // Drags the data onto the widget and drops it there, as a file manager does: the
    // drop reaches whichever widget took the drag. True when the drag was taken.
    static bool DragAndDrop(QWidget* widget, QMimeData* data) {
        const QPoint point(2, 2);
        // Qt offers a drag-enter event to the widget and then to its parents up to the window,
        // passing over those that do not accept drops. A drag over a label can therefore be taken
        // by the dialog. sendEvent() returns only after delivery, so events on the stack are
        // enough.
        QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        // A refused drag is never followed by a drop, just as on a real desktop.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(point), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &drop);
        return drop.isAccepted();
    }

private slots:
    // Qt Test runs this before each row of each test, so no row sees the boxes, files or messages
    // of another. The settings must be written before the dialog is built, because the rows expect
    // the saved paths in its boxes without any further loading step.
    void init() {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_folder = m_temp->path() + QStringLiteral("/日本語");
        QVERIFY(QDir().mkpath(m_folder));
        m_savedWorkingFolder = QDir::currentPath();
        // The row with relative arguments depends on this: its names are resolved against the
        // working folder.
        QDir::setCurrent(m_folder);
        m_settings = m_temp->path() + QStringLiteral("/wib2.ini");
        const std::string settings = QFile::encodeName(m_settings).toStdString();
        // The values go in as CP932 bytes, while the settings file's own name is in the file
        // system's encoding. The files named by the saved paths are never created; only the path
        // text matters.
        QVERIFY(WritePrivateProfileString(PROFILE_SECTION, PROFILE_KEY_DEFINITION,
                                          Cp932(Expected(QStringLiteral("saved definition"))),
                                          settings));
        QVERIFY(WritePrivateProfileString(PROFILE_SECTION, PROFILE_KEY_TARGET,
                                          Cp932(Expected(QStringLiteral("saved target"))),
                                          settings));
        m_messages = std::make_unique<CMessageCapture>();
        m_dialog = std::make_unique<CSearchDialog>(m_settings);
    }

    // Runs after failed rows too. The dialog goes first, while the message capture still stands,
    // and the process leaves the temporary folder before that folder is removed.
    void cleanup() {
        m_dialog.reset();
        m_messages.reset();
        QDir::setCurrent(m_savedWorkingFolder);
        m_temp.reset();
    }

    void argumentsFillThePathBoxes_data() {
        // Names in the folder, given as absolute paths unless the row says otherwise.
        QTest::addColumn<QStringList>("arguments");
        // When false, the names are passed on just as written instead of being joined to the
        // folder.
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("target");
        QTest::newRow("none") << QStringList{} << true << "saved definition"
                              << "saved target";
        QTest::newRow("definition") << QStringList{"定義.wib"} << true << "定義.wib"
                                    << "saved target";
        QTest::newRow("both") << QStringList{"定義.wib", "対象.exe"} << true << "定義.wib"
                              << "対象.exe";
        // No folder "sub" is created for this test, so "sub/.." can't be resolved by looking at
        // the disk. The expected path has it folded away as text: "sub/../対象.exe" becomes 対象.exe
        // directly in the folder.
        QTest::newRow("relative paths, from the current folder")
            << QStringList{"定義.wib", "sub/../対象.exe"} << false << "定義.wib"
            << "対象.exe";
        // Unlike a drop on the dialog, the extension has no say here: a.exe comes first and so
        // becomes the definition.
        QTest::newRow("any names: the order decides")
            << QStringList{"a.exe", "b.wib"} << true << "a.exe"
            << "b.wib";
        // The empty argument still holds the first place, so the second one goes to the target box
        // and does not move up.
        QTest::newRow("empty definition keeps the saved one")
            << QStringList{"", "対象.exe"} << true << "saved definition"
            << "対象.exe";
        QTest::newRow("a third argument is ignored")
            << QStringList{"定義.wib", "対象.exe", "x"} << true << "定義.wib"
            << "対象.exe";
    }

    void argumentsFillThePathBoxes() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, absolute);
        QFETCH(QString, definition);
        QFETCH(QString, target);

        QByteArrayList bytes;
        // Encoded as a command line would deliver them. An empty argument must stay empty, since
        // PathOf() would turn it into the folder's path with a slash.
        for (const QString& argument : arguments)
            bytes << QFile::encodeName(absolute && !argument.isEmpty() ? PathOf(argument)
                                                                       : argument);
        ApplyStartPaths(StartPathsFromArguments(bytes), *m_dialog);
        QCOMPARE(Text(IDC_DEFINITION_PATH), Expected(definition));
        QCOMPARE(Text(IDC_TARGET_PATH), Expected(target));
    }

    void argumentsStartNoSearchButTheSearchFindsTheFiles() {
        const QString definition = PathOf(QStringLiteral("定義.wib"));
        const QString target = PathOf(QStringLiteral("対象.exe"));
        WriteBytes(definition, kDefinition);
        WriteBytes(target, kTarget);
        // The raw bytes are kept so that the check below notices any rewrite of the settings, not
        // just a changed path.
        const std::optional<std::string> settingsBefore = ReadBytes(m_settings);

        ApplyStartPaths(
            StartPathsFromArguments({QFile::encodeName(definition), QFile::encodeName(target)}),
            *m_dialog);
        // An empty result, a disabled save button and untouched settings together show that
        // filling the boxes started nothing.
        QCOMPARE(ResultBox()->toPlainText(), QString());
        QVERIFY(!m_dialog->GetDlgItem(IDC_SAVE_AS)->isEnabled());
        QCOMPARE(ReadBytes(m_settings), settingsBefore);

        QTest::mouseClick(qobject_cast<QPushButton*>(m_dialog->GetDlgItem(IDC_SEARCH)),
                          Qt::LeftButton);
        // The search may still be running when the click returns. This keeps handling events until
        // it ends, and the result may only be read after that.
        QTRY_VERIFY(!m_dialog->IsSearching());
        QCOMPARE(m_messages->Texts(), QStringList());
        QCOMPARE(ResultBox()->toPlainText(), QStringLiteral("magic=4\n"));
        // The settings file keeps the paths in CP932.
        const std::string settings = QFile::encodeName(m_settings).toStdString();
        // The file held the path of 前回.wib before the click, so finding the new path shows that
        // the search stored it. The empty default would come back if the key were absent and would
        // fail the comparison.
        QCOMPARE(GetPrivateProfileString(PROFILE_SECTION, PROFILE_KEY_DEFINITION, "", settings),
                 Cp932(definition));
    }

    // A path box takes the first file whatever its extension. Elsewhere the extension decides: the
    // first .wib goes to the definition box and the first other file to the target box. A box for
    // which nothing suitable was dropped keeps its saved path.
    void droppedFilesFillThePathBoxes_data() {
        QTest::addColumn<Spot>("spot");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("target");
        const QStringList wib{"定義.wib"};
        const QStringList exe{"対象.exe"};
        QTest::newRow("definition onto the definition box")
            << Spot::DefinitionBox << wib << true << "定義.wib"
            << "saved target";
        QTest::newRow("any file onto the definition box")
            << Spot::DefinitionBox << exe << true << "対象.exe"
            << "saved target";
        QTest::newRow("definition onto the target box")
            << Spot::TargetBox << wib << true << "saved definition"
            << "定義.wib";
        QTest::newRow("several onto a box: the first")
            << Spot::TargetBox << QStringList{"b.exe", "a.wib"} << true << "saved definition"
            << "b.exe";
        QTest::newRow("definition onto the dialog") << Spot::Dialog << wib << true << "定義.wib"
                                                    << "saved target";
        // The extension is compared without regard to case, and the path keeps the case it was
        // dropped with.
        QTest::newRow("upper-case extension onto a label")
            << Spot::Label << QStringList{"定義.WIB"} << true << "定義.WIB"
            << "saved target";
        QTest::newRow("target onto the search button")
            << Spot::SearchButton << exe << true << "saved definition"
            << "対象.exe";
        QTest::newRow("target onto the result box")
            << Spot::ResultBox << exe << true << "saved definition"
            << "対象.exe";
        // Two files of each kind: 対象.exe is the first that is not a .wib and 定義.wib the first that
        // is, so b.exe and c.wib are passed over.
        QTest::newRow("both onto the dialog, target first")
            << Spot::Dialog << QStringList{"対象.exe", "b.exe", "定義.wib", "c.wib"} << true
            << "定義.wib"
            << "対象.exe";
        QTest::newRow("a folder onto a box")
            << Spot::DefinitionBox << QStringList{"sub"} << false << "saved definition"
            << "saved target";
        // The folder is skipped without spoiling the drop. With nothing but a folder, as in the
        // row above, the drag is refused.
        QTest::newRow("a folder and a file onto the dialog")
            << Spot::Dialog << QStringList{"sub", "x.wib"} << true << "x.wib"
            << "saved target";
        QTest::newRow("a web address onto the dialog")
            << Spot::Dialog << QStringList{"http:a.wib"} << false << "saved definition"
            << "saved target";
    }

    void droppedFilesFillThePathBoxes() {
        QFETCH(Spot, spot);
        QFETCH(QStringList, files);
        QFETCH(bool, taken);
        QFETCH(QString, definition);
        QFETCH(QString, target);

        // This one must really exist to be recognised as a folder. The dropped files are not
        // created, so a path that is missing on disk still counts as a file.
        QVERIFY(QDir(m_folder).mkpath(QStringLiteral("sub")));
        QList<QUrl> urls;
        // The "http:" prefix only marks the row: mid(5) cuts its five characters, leaving "a.wib".
        // The resulting address ends in .wib, so it must be turned down for not being a local file
        // and not for its extension.
        for (const QString& file : files)
            urls << (file.startsWith(QLatin1String("http:"))
                         ? QUrl(QStringLiteral("http://example.invalid/") + file.mid(5))
                         : QUrl::fromLocalFile(PathOf(file)));
        QMimeData data;
        data.setUrls(urls);
        QCOMPARE(DragAndDrop(WidgetAt(spot), &data), taken);
        QCOMPARE(Text(IDC_DEFINITION_PATH), Expected(definition));
        QCOMPARE(Text(IDC_TARGET_PATH), Expected(target));
        // A drop never searches.
        QCOMPARE(ResultBox()->toPlainText(), QString());
        QCOMPARE(m_messages->Texts(), QStringList());
    }

    // The boxes handle dropped files specially, and that must not cost them the normal dropping of
    // text. Data without URLs has to end up as inserted text.
    void draggedTextStillGoesIntoABox() {
        QMimeData data;
        data.setText(QStringLiteral("typed"));
        QLineEdit* box = Box(IDC_TARGET_PATH);
        // Emptied first because dropped text is inserted among what is there; otherwise the saved
        // path would be part of the result.
        box->clear();
        QVERIFY(DragAndDrop(box, &data));
        QCOMPARE(box->text(), QStringLiteral("typed"));
        QCOMPARE(Text(IDC_DEFINITION_PATH), Expected(QStringLiteral("saved definition")));
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the slots. The .moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(FilesFromOutsideTest)
#include "FilesFromOutsideTest.moc"
