// The shared-mime-info type of definition files, read by Qt's MIME database from a
// data folder that holds nothing of this project but ui/mime/wib2.xml.
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QtTest>

// Checks that the type is declared with its parent, glob and icon, then that files written to disk
// are recognised as it. The row function pairs a file name and its bytes with an expected type
// name, and the test writes that file into a fresh temporary folder before asking the database.
// Rows with an extension rest on the name, while rows without one leave the decision to the
// content.
class MimeTypeTest : public QObject {
    Q_OBJECT

private slots:
    void typeIsDeclared() {
        const QMimeType type = QMimeDatabase().mimeTypeForName(QStringLiteral("text/x-wib"));
        QVERIFY(type.isValid());
        QVERIFY(type.inherits(QStringLiteral("text/plain")));
        QCOMPARE(type.globPatterns(), QStringList{QStringLiteral("*.wib")});
        QCOMPARE(type.genericIconName(), QStringLiteral("text-x-generic"));
    }

    void fileIsRecognised_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");

        const QByteArray definition =
            "; offsets\r\n[Base]\r\nTYPE=PATTERN\r\nVALUE=55 8B EC\r\n\r\n"
            "[FORMAT]\r\nbase=(Base:08X)\r\n.\r\n";
        QTest::newRow("by name") << "offsets.wib" << QByteArray("[Base]\r\n") << "text/x-wib";
        // With no content at all, the upper-case name alone has to match the glob.
        QTest::newRow("by name, upper case") << "OFFSETS.WIB" << QByteArray() << "text/x-wib";
        QTest::newRow("template first")
            << "offsets" << QByteArray("[FORMAT]\r\nx\r\n.\r\n") << "text/x-wib";
        QTest::newRow("template after entries") << "offsets" << definition << "text/x-wib";
        QTest::newRow("lower case, LF line ends")
            << "offsets" << QByteArray("[x]\nTYPE=VALUE\nVALUE=1\n[format]\n(x:d)\n.\n")
            << "text/x-wib";
        // The padding is 12288 bytes plus a line end, and [FORMAT] starts 51 bytes into the
        // definition, so the match must reach offset 12341.
        QTest::newRow("template after 12 KiB of entries")
            << "offsets" << QByteArray(12 * 1024, ';') + "\r\n" + definition << "text/x-wib";
        QTest::newRow("no template section")
            << "notes" << QByteArray("[Base]\r\nTYPE=VALUE\r\nVALUE=1\r\n") << "text/plain";
        QTest::newRow("[FORMAT] inside a line")
            << "notes" << QByteArray("see [FORMAT] below\r\n") << "text/plain";
    }

    void fileIsRecognised() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes, so the database reads the complete content.
        file.close();
        QCOMPARE(QMimeDatabase().mimeTypeForFile(file.fileName()).name(), expected);
    }
};

QTEST_GUILESS_MAIN(MimeTypeTest)
#include "MimeTypeTest.moc"
