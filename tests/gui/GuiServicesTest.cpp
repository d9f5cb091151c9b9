// The services under the main dialog: file-dialog filters and Qt's dialogs, the
// settings file's place, writing the result file, message boxes and the guard
// around commands.
#include "GuiTestSupport.h"

#include "platform/File.h"
#include "platform/ReplaceFileContents.h"
#include "ui/presenter/SettingsLocation.h"
#include "ui/qt/CommandGuard.h"
#include "ui/qt/FileDialogs.h"
#include "ui/qt/MessageBoxes.h"
#include "ui/qt/Resources.h"
#include "ui/qt/SettingsPath.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The TEXT_ constants are narrow UTF-8 literals, so they are decoded explicitly before use as Qt
// text.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The file functions under test and the POSIX calls take a path as bytes in the file system's
// encoding.
std::string Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

// The tests share no members. What they change outside themselves, namely the working folder, the
// environment and the file beside the program, is put back by each test itself, mostly before its
// first check, because a failing QCOMPARE or QVERIFY returns from the function at once.
class GuiServicesTest : public QObject {
    Q_OBJECT

private slots:
    // The input is a list of label and pattern pairs separated by bars, ended by an empty label.
    // The output is Qt's form, one "label (patterns)" per pair with blanks between the patterns
    // instead of semicolons.
    void convertFilter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("definition")
            << Utf8(TEXT_DEFINITION_FILTER) << QStringList{"wibﾌｧｲﾙ (*.wib)"};
        QTest::newRow("target") << Utf8(TEXT_TARGET_FILTER)
                                << QStringList{"実行ﾌｧｲﾙ (*.exe *.dll *.ocx)", "すべてのﾌｧｲﾙ (*)"};
        QTest::newRow("output") << Utf8(TEXT_OUTPUT_FILTER)
                                << QStringList{
                                       "ﾃｷｽﾄﾌｧｲﾙ (*.txt)", "設定ﾌｧｲﾙ (*.ini)", "C++ ﾍｯﾀﾞｰ (*.hpp)",
                                       "C# (*.cs)",        "Rust (*.rs)",      "Zig (*.zig)",
                                       "Python (*.py)",    "JSON (*.json)",    "TOML (*.toml)",
                                       "YAML (*.yaml)",    "すべてのﾌｧｲﾙ (*)"};
        QTest::newRow("label without patterns") << "Text|*.txt||" << QStringList{"Text (*.txt)"};
        // The list in the label's parentheses is only display text. The real patterns replace it,
        // so "(c)" becomes "(*.c *.h)".
        QTest::newRow("label's own list differs")
            << "Code (c)|*.c;*.h||" << QStringList{"Code (*.c *.h)"};
        // Blanks around each pattern are trimmed. After the pair comes an empty label, so the
        // "ignored" pair is never reached.
        QTest::newRow("blanks around patterns")
            << "A (x)| *.a ; *.b |||ignored|*.z||" << QStringList{"A (*.a *.b)"};
        QTest::newRow("stops at the empty label") << "A|*.a||B|*.b||" << QStringList{"A (*.a)"};
        // The end of the text closes the list as well as an empty label does.
        QTest::newRow("no closing bars") << "A|*.a" << QStringList{"A (*.a)"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void convertFilter() {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(ConvertFilter(filter), expected);
    }

    void qtFileDialogs_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("defaultExtension");
        QTest::addColumn<QString>("initialName");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");  // empty: cancel
        QTest::addColumn<QString>("chosen"); // relative to the dialog's folder
        // The name is typed without an extension and the answer must carry .wib. No such file is
        // created, so the open dialog has to accept a name that does not exist yet.
        QTest::newRow("definition")
            << false << Utf8(TEXT_DEFINITION_DEFAULT_EXT) << Utf8(TEXT_DEFINITION_INITIAL_NAME)
            << Utf8(TEXT_DEFINITION_FILTER) << "新しい定義"
            << "新しい定義.wib";
        // Programs here often have no extension, so nothing may be added to "ls".
        QTest::newRow("target") << false << Utf8(TEXT_TARGET_DEFAULT_EXT)
                                << Utf8(TEXT_TARGET_INITIAL_NAME) << Utf8(TEXT_TARGET_FILTER)
                                << "ls"
                                << "ls";
        QTest::newRow("output") << true << Utf8(TEXT_OUTPUT_DEFAULT_EXT)
                                << Utf8(TEXT_OUTPUT_INITIAL_NAME) << Utf8(TEXT_OUTPUT_FILTER)
                                << "結果.txt"
                                << "結果.txt";
        // An empty typed name makes the handler reject the dialog, and the empty chosen name then
        // stands for no answer at all.
        QTest::newRow("cancelled")
            << true << Utf8(TEXT_OUTPUT_DEFAULT_EXT) << Utf8(TEXT_OUTPUT_INITIAL_NAME)
            << Utf8(TEXT_OUTPUT_FILTER) << ""
            << "";
    }

    void qtFileDialogs() {
        QFETCH(bool, save);
        QFETCH(QString, defaultExtension);
        QFETCH(QString, initialName);
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);

        QTemporaryDir temp;
        const QString saved = QDir::currentPath();
        QDir::setCurrent(temp.path());
        QWidget owner;
        owner.show();

        // The dialog is gone once the call below returns, so the handler copies its state into
        // these variables and the checks come afterwards.
        bool nonNative = false;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        QStringList nameFilters;
        QString selectedFilter, suffix, shownName, folder;
        // Must be set up before the dialog is opened, because that call does not return until the
        // handler has closed it.
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
            mode = dialog->acceptMode();
            nameFilters = dialog->nameFilters();
            selectedFilter = dialog->selectedNameFilter();
            suffix = dialog->defaultSuffix();
            folder = dialog->directory().absolutePath();
            // This is the object name Qt gives the name box of its own file dialog. It exists only
            // when the native dialog is not used.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            shownName = name ? name->text() : QString();
            if (typed.isEmpty()) {
                dialog->reject();
            } else {
                name->setText(typed);
                // accept() is protected in QFileDialog but public in QDialog. The call is virtual,
                // so the file dialog's own handling of the typed name still runs.
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        CQtFileDialogs dialogs;
        const CFileDialogRequest request{defaultExtension, initialName, filter};
        const std::optional<QString> answer = save ? dialogs.GetSaveFileName(&owner, request)
                                                   : dialogs.GetOpenFileName(&owner, request);
        // Restored ahead of the checks, so that a failure can't leave later tests in a folder that
        // is about to be deleted.
        QDir::setCurrent(saved);

        QVERIFY(nonNative);
        QCOMPARE(mode, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(nameFilters, ConvertFilter(filter));
        // A file to open is looked for among all files where the filters offer that (a
        // program here has no extension); a file to save gets the first.
        const QString allFiles = nameFilters.filter(QRegularExpression("\\(\\*\\)$")).value(0);
        // The target filter offers "(*)" as its second entry, and opening selects that one. The
        // definition filter has no such entry and falls back to its first. The output filter has
        // one too, but saving still starts with the first, the text files.
        QCOMPARE(selectedFilter, !save && !allFiles.isEmpty() ? allFiles : nameFilters.front());
        // Without this the check above could pass by its fallback if the target filter lost its
        // entry for all files.
        if (!save && filter == Utf8(TEXT_TARGET_FILTER))
            QVERIFY(selectedFilter.endsWith("(*)"));
        // Qt keeps the default suffix without a dot, so a dot in the request is dropped before
        // comparing.
        QCOMPARE(suffix, QString(defaultExtension).remove(QLatin1Char('.')));
        QCOMPARE(shownName, initialName);
        // Where it opens follows Qt (the last folder visited); the answer is a full path.
        QVERIFY(QDir::isAbsolutePath(folder));
        if (chosen.isEmpty())
            QVERIFY(!answer.has_value());
        else
            QCOMPARE(answer.value_or(QString()), folder + QLatin1Char('/') + chosen);
    }

    // Two modal windows are nested here: accepting the bad name opens a warning on top of the file
    // dialog. The warning's handler is therefore registered inside the outer one, before accept()
    // is called.
    void openRefusesANameInAMissingFolder() {
        QWidget owner;
        owner.show();
        QString warning;
        bool stillOpen = false;
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            WhenModal<QMessageBox>([&, dialog](QMessageBox* box) {
                warning = box->text();
                box->close();
                // The check has to wait until the warning has closed and accept() has finished, so
                // it is queued for the next turn of the event loop. The dialog pointer is copied,
                // since the handler it came from may have ended by then. Rejecting here is what
                // finally ends the blocking call.
                QTimer::singleShot(0, dialog, [&, dialog] {
                    stillOpen = dialog->isVisible();
                    dialog->reject();
                });
            });
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("/無いフォルダ/定義.wib"));
            static_cast<QDialog*>(dialog)->accept();
        });
        CQtFileDialogs dialogs;
        const std::optional<QString> answer = dialogs.GetOpenFileName(
            &owner, {Utf8(TEXT_DEFINITION_DEFAULT_EXT), Utf8(TEXT_DEFINITION_INITIAL_NAME),
                     Utf8(TEXT_DEFINITION_FILTER)});
        QVERIFY(!answer.has_value());
        // The missing answer alone proves little, as the handler cancels in the end. That the
        // dialog was still visible shows that the name itself was refused.
        QVERIFY(stillOpen);
        QVERIFY2(warning.startsWith(QStringLiteral("/無いフォルダ/定義.wib\nパスが存在しません。")),
                 qPrintable(warning));
    }

    // An extension of exactly three characters is replaced by .ini; in all other cases .ini is
    // added to the full name.
    void settingsPathBeside_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("settings");
        QTest::newRow("three-letter extension") << "/opt/tools/tool.exe"
                                                << "/opt/tools/tool.ini";
        QTest::newRow("upper-case extension") << "/opt/wib2.EXE"
                                              << "/opt/wib2.ini";
        QTest::newRow("no extension") << "/usr/bin/wib2"
                                      << "/usr/bin/wib2.ini";
        // Two letters are not enough, so the name keeps its ".ex" and becomes x.ex.ini.
        QTest::newRow("two-letter extension") << "/opt/x.ex"
                                              << "/opt/x.ex.ini";
        // Only a dot in the file name counts. Taking the one in "a.bcd" would cut the path in the
        // middle of the folder.
        QTest::newRow("dot in the folder only") << "/opt/a.bcd/wib2"
                                                << "/opt/a.bcd/wib2.ini";
        // The extension has three characters but nine bytes in UTF-8, so the length must be
        // counted in characters.
        QTest::newRow("Japanese extension") << "/opt/検索.実行形"
                                            << "/opt/検索.ini";
    }

    void settingsPathBeside() {
        QFETCH(QString, module);
        QFETCH(QString, settings);
        QCOMPARE(SettingsPathBeside(module), settings);
    }

    // The place depends on whether the program's folder is writable, not on whether a file is
    // there already. That is why "exists" is not handed to ChooseSettingsPath() and matters only
    // for seeding.
    void chooseSettingsPath_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("beside");
        QTest::newRow("present, read-only folder: could not be written") << true << false << false;
        QTest::newRow("absent, writable folder") << false << true << true;
        QTest::newRow("present, writable folder") << true << true << true;
        QTest::newRow("absent, read-only folder: installed") << false << false << false;
    }

    void chooseSettingsPath() {
        QFETCH(bool, exists);
        QFETCH(bool, writable);
        QFETCH(bool, beside);
        QCOMPARE(ChooseSettingsPath(QString("/b/wib2.ini"), writable, QString("/u/wib2.ini")),
                 QString(beside ? "/b/wib2.ini" : "/u/wib2.ini"));
        // Seeding is expected in the first row only: a file exists beside the program, but the
        // folder is read-only and the user's path was chosen. In the last row there is nothing to
        // copy from.
        QCOMPARE(SeedsUserSettings(exists, writable, false), exists && !beside);
    }

    void userSettingsPath_data() {
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << QByteArray("/tmp/conf") << "/tmp/conf/wib2/wib2.ini";
        // A null byte array tells the test to remove the variable; an empty but non-null one would
        // set it to nothing.
        QTest::newRow("unset") << QByteArray() << QDir::homePath() + "/.config/wib2/wib2.ini";
        // The XDG base directory rules demand absolute paths, so "conf" is treated as if the
        // variable were unset.
        QTest::newRow("relative is ignored")
            << QByteArray("conf") << QDir::homePath() + "/.config/wib2/wib2.ini";
    }

    void userSettingsPath() {
        QFETCH(QByteArray, configHome);
        QFETCH(QString, expected);
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // Noted separately because the saved value alone can't tell an unset variable from an
        // empty one.
        const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        if (configHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
        // Only the call itself runs under the changed environment. The variable is restored before
        // the comparison, which may leave the function.
        const QString path = UserSettingsPath();
        if (wasSet)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(path, expected);
    }

    // The dialog keeps its settings in the user's configuration, never beside the
    // program; a file an earlier version kept beside it moves over once.
    void defaultSettingsPathIsTheUsersOwn() {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // Points the user's configuration at a temporary folder, so the test neither reads nor
        // overwrites the real settings of whoever runs it.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const QString user = config.path() + "/wib2/wib2.ini";
        // The test program lives in a writable build folder and has no extension.
        const QString beside = QCoreApplication::applicationFilePath() + ".ini";
        // A file left by an interrupted run would be copied by the first call and break the check
        // that nothing is created.
        QFile::remove(beside);
        // With nothing beside the program the call only names the user's path; it must not create
        // an empty file there.
        QCOMPARE(DefaultSettingsPath(), user);
        QVERIFY(!QFile::exists(user));

        // From here on there is something to bring over, and the next call must copy it byte for
        // byte, CRLF line ends included.
        WriteBytes(beside, "[wib]\r\nPATH_DEFINE=old.wib\r\n");
        QCOMPARE(DefaultSettingsPath(), user);
        QCOMPARE(ReadBytes(user), std::string("[wib]\r\nPATH_DEFINE=old.wib\r\n"));
        // Once the user's file exists, the one beside the program is left alone.
        WriteBytes(beside, "[wib]\r\nPATH_DEFINE=other.wib\r\n");
        // The file beside the program now says other.wib while the user's copy says old.wib. The
        // user's copy must win, or changes made since the first copy would be lost.
        QCOMPARE(DefaultSettingsPath(), user);
        QCOMPARE(ReadBytes(user), std::string("[wib]\r\nPATH_DEFINE=old.wib\r\n"));
        QFile::remove(beside);
        qputenv("XDG_CONFIG_HOME", saved);
    }

    // The setup word selects what is put in place beforehand; "none" matches no branch, so the
    // path stays a free name in an empty folder.
    void writeResultFile_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("ok");
        QTest::newRow("new file") << "none" << true;
        QTest::newRow("existing file keeps its mode") << "file" << true;
        QTest::newRow("link keeps pointing at its file") << "link" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("missing folder") << "missingFolder" << false;
    }

    void writeResultFile() {
        QFETCH(QString, setup);
        QFETCH(bool, ok);
        QTemporaryDir temp;
        const QString file = temp.filePath("out.txt");
        const QString real = temp.filePath("real.txt");
        QString path = file;
        // Holds CRLF line ends and bytes that are not valid UTF-8, so any conversion of line ends
        // or text on the way to disk would show.
        const std::string bytes = "line\r\n\x8c\x9f\x8d\xf5\r\n";
        if (setup == "file") {
            // Much longer than the new contents, so a write that failed to shorten the file would
            // leave a tail of x and be noticed.
            WriteBytes(file, std::string(10000, 'x'));
            // Not the mode a newly created file usually gets, so a replacement that forgets to
            // carry the old mode over is caught.
            QVERIFY(::chmod(Bytes(file).c_str(), 0640) == 0);
        } else if (setup == "link") {
            WriteBytes(real, "old");
            // The link is named out.txt and points to real.txt, so writing to out.txt has to go
            // through to real.txt.
            QVERIFY(QFile::link(real, file));
        } else if (setup == "folder") {
            path = temp.path();
        } else if (setup == "missingFolder") {
            path = temp.filePath("none/out.txt");
        }

        QCOMPARE(ReplaceFileContents(Bytes(path), bytes).HasValue(), ok);
        if (ok)
            QVERIFY(ReadBytes(path) == bytes);
        if (setup == "file") {
            struct stat info;
            QVERIFY(::stat(Bytes(file).c_str(), &info) == 0);
            // The mask drops the file type bits and keeps the permission bits along with setuid,
            // setgid and sticky.
            QCOMPARE(int(info.st_mode & 07777), 0640);
        }
        if (setup == "link") {
            // Both halves are needed: the link must not have turned into a regular file, and the
            // file behind it must hold the new bytes.
            QVERIFY(QFileInfo(file).isSymLink());
            QVERIFY(ReadBytes(real) == bytes);
        }
        // Nothing but what was there and the result.
        QStringList left = QDir(temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // Only the two names the test knows are taken out. Any helper file still lying about,
        // hidden ones included, fails the comparison, and this holds for the rows where writing
        // fails as well.
        left.removeAll("real.txt");
        left.removeAll("out.txt");
        QCOMPARE(left, QStringList());
    }

    // A device has to be written to as it stands. Putting a new file in its place would be wrong,
    // and the second check makes sure the name is still there.
    void writeResultFileToADevice() {
        QVERIFY(ReplaceFileContents("/dev/null", "text"));
        QVERIFY(QFileInfo("/dev/null").exists());
    }

    void messageBoxShowsAsTheProgramsOwn() {
        QWidget owner;
        owner.show();
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        bool modal = false;
        QWidget* parent = nullptr;
        Qt::TextFormat format = Qt::AutoText;
        // Everything is read while the box is open, and the click on OK then ends the modal call
        // so that ShowMessage() returns.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            modal = box->isModal();
            parent = box->parentWidget();
            format = box->textFormat();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        // The message goes in as CP932 with a CRLF, as the program's texts do, and carries markup
        // on purpose.
        ShowMessage(&owner,
                    Cp932(QStringLiteral("行2の指定が正しくありません。\r\n\"<b>TYPE=x</b>\"")));

        QCOMPARE(title, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        QCOMPARE(title, ApplicationTitle());
        // The CRLF has become a single line feed and the tags are still there as characters. With
        // the plain text format checked below, a quoted line of a definition is shown literally
        // and not rendered as bold.
        QCOMPARE(text, QStringLiteral("行2の指定が正しくありません。\n\"<b>TYPE=x</b>\""));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(modal);
        QCOMPARE(parent, &owner);
        QCOMPARE(format, Qt::PlainText);
    }

    // The number picks the exception thrown inside the command, and the text is how the message
    // must begin.
    void runCommand_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("no failure") << 0 << "";
        // Only the beginning is given, because what follows the colon describes the error number
        // and can differ between systems.
        QTest::newRow("file exception") << 1 << "\"/tmp/定義\" を読み込めませんでした: ";
        QTest::newRow("out of memory") << 2 << "メモリが不足しています。";
        QTest::newRow("other exception") << 3 << "処理を続けられませんでした。\nboom";
    }

    void runCommand() {
        QFETCH(int, failure);
        QFETCH(QString, message);
        CMessageCapture messages;
        // None of the exceptions may get past RunCommand(). It turns each into one message and
        // returns false; a command that ends normally gives true and no message.
        const bool completed = RunCommand(nullptr, [failure] {
            switch (failure) {
            case 1:
                throw CFileException("/tmp/定義", "read", EIO);
            case 2:
                throw std::bad_alloc();
            case 3:
                throw std::runtime_error("boom");
            }
        });
        QCOMPARE(completed, failure == 0);
        if (message.isEmpty()) {
            QVERIFY(messages.Texts().isEmpty());
        } else {
            QCOMPARE(messages.Texts().size(), 1);
            QVERIFY2(messages.Texts()[0].startsWith(message), qPrintable(messages.Texts()[0]));
        }
    }
};

// The message box and file dialog tests need the QApplication that this main() creates, and its
// application path is also what the title and settings tests compare against.
QTEST_MAIN(GuiServicesTest)
#include "GuiServicesTest.moc"
