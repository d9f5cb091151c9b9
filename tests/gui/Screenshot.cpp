// Renders the main dialog after a successful search into a PNG, in the user's language:
// for the README, English under Xvfb,
//   LANGUAGE= LC_ALL=C xvfb-run -a gui_screenshot docs/screenshot.png
// (QT_QPA_PLATFORM=offscreen works without a display too). The definition reads a few
// fields of the ELF header of a copy of /bin/ls.
#include "platform/TextCodec.h"
#include "ui/qt/Resources.h"
#include "ui/qt/SearchDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

namespace {

// The fifth pattern byte, 02, is the class byte of a 64-bit ELF file, so a 32-bit program gives no
// match. That matters because the 8-byte entry point and the section count at 0x3C hold only for
// the 64-bit layout. Each reference counts from the place where ELF was found.
const char DEFINITION[] = "; ELF header of a 64-bit program\r\n"
                          "[ELF]\r\nTYPE=PATTERN\r\nVALUE=7F 45 4C 46 02\r\nSTART=0\r\n\r\n"
                          "[Machine]\r\nTYPE=REFERENCE\r\nVALUE=ELF+0x12\r\nLENGTH=2\r\n\r\n"
                          "[Entry]\r\nTYPE=REFERENCE\r\nVALUE=ELF+0x18\r\nLENGTH=8\r\n\r\n"
                          "[Sections]\r\nTYPE=REFERENCE\r\nVALUE=ELF+0x3C\r\nLENGTH=2\r\n\r\n"
                          "[FORMAT]\r\n"
                          "[ls]\r\n"
                          "FileSize=(#size:I64u)\r\n"
                          "Machine=0x(Machine:04X)\r\n"
                          "EntryPoint=0x(Entry:I64X)\r\n"
                          "Sections=(Sections:u)\r\n"
                          "MD5=(#md5:s)\r\n"
                          ".\r\n";

// QFile::write gives -1 on an error or a smaller count when cut short, so comparing with the full
// size turns both into false.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: gui_screenshot OUTPUT.png\n", stderr);
        return 2;
    }
    // Made absolute before the working folder changes below: a relative name would otherwise end
    // up in the temporary folder and vanish with it.
    const QString output = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir temp;
    const QString definition = temp.filePath(QStringLiteral("elf.wib"));
    const QString target = temp.filePath(QStringLiteral("ls"));
    if (!Write(definition, QByteArray::fromStdString(Utf8ToCp932(DEFINITION))) ||
        !QFile::copy(QStringLiteral("/bin/ls"), target)) {
        std::fputs("gui_screenshot: cannot prepare the sample files\n", stderr);
        return 1;
    }
    // Files that the search makes in the current folder now land in the temporary one.
    QDir::setCurrent(temp.path());

    // Declared after temp, so the dialog is destroyed before its folder is removed.
    CSearchDialog dialog(temp.filePath(QStringLiteral("wib2.ini")));
    dialog.show();
    qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_DEFINITION_PATH))->setText(definition);
    qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_TARGET_PATH))->setText(target);
    dialog.Presenter().OnSearch();
    QApplication::processEvents();
    // Save As is disabled in a new dialog, so finding it enabled shows that the search succeeded.
    // A failed search ends with code 1 instead of leaving a misleading picture. save() also gives
    // false when the path cannot be written.
    if (!dialog.GetDlgItem(IDC_SAVE_AS)->isEnabled() || !dialog.grab().save(output)) {
        std::fputs("gui_screenshot: no screenshot\n", stderr);
        return 1;
    }
    return 0;
}
