#include "ui/qt/SearchApp.h"

#include "messages/Language.h"
#include "ui/qt/AppIcon.h"
#include "ui/qt/SearchDialog.h"
#include "ui/qt/SettingsPath.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool CSearchApp::InitInstance() {
    // Qt's own dialogs and buttons speak the user's language like the rest of the
    // program: Japanese from Qt's translations, English as Qt has it.
    if (UserLanguage() == Language::Japanese) {
        auto* translator = new QTranslator(qApp);
        if (translator->load(QStringLiteral("qtbase_ja"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
    }
    QApplication::setWindowIcon(LoadAppIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("wib2"));

    CSearchDialog dialog(DefaultSettingsPath());
    ApplyStartPaths(m_startPaths, dialog);
    dialog.exec();
    return false;
}
