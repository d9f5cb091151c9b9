#include "ui/SearchApp.h"

#include "ui/AppIcon.h"
#include "ui/SearchDialog.h"
#include "ui/SettingsPath.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool CSearchApp::InitInstance() {
    // Qt's own dialogs and buttons speak Japanese, like the rest of the program.
    auto* translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    QApplication::setWindowIcon(LoadAppIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("wib2"));

    CSearchDialog dialog(DefaultSettingsPath());
    ApplyStartPaths(m_startPaths, dialog);
    dialog.exec();
    return false;
}
