#include "ui/qt/SettingsPath.h"

#include "ui/presenter/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SettingsPathBeside(const QString& modulePath) {
    return QString::fromStdString(SettingsPathBeside(modulePath.toStdString()));
}

QString UserSettingsPath() {
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/wib2/wib2.ini");
}

QString ChooseSettingsPath(const QString& besidePath, bool folderWritable,
                           const QString& userPath) {
    return QString::fromStdString(
        ChooseSettingsPath(besidePath.toStdString(), folderWritable, userPath.toStdString()));
}

QString DefaultSettingsPath() {
    const QString user = UserSettingsPath();
    const QString module = QCoreApplication::applicationFilePath();
    if (module.isEmpty() || QFileInfo::exists(user))
        return user;
    const QString beside = SettingsPathBeside(module);
    if (QFileInfo(beside).isFile() && QDir().mkpath(QFileInfo(user).absolutePath()))
        QFile::copy(beside, user); // a failed copy only loses the remembered paths
    return user;
}
