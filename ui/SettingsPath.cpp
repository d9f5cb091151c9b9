#include "ui/SettingsPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SettingsPathBeside(const QString& modulePath) {
    const QString name = QFileInfo(modulePath).fileName();
    if (name.size() >= 4 && name[name.size() - 4] == QLatin1Char('.'))
        return modulePath.left(modulePath.size() - 3) + QStringLiteral("ini");
    return modulePath + QStringLiteral(".ini");
}

QString UserSettingsPath() {
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/wib2/wib2.ini");
}

QString ChooseSettingsPath(const QString& besidePath, bool besideExists, bool folderWritable,
                           const QString& userPath) {
    return besideExists || folderWritable ? besidePath : userPath;
}

QString DefaultSettingsPath() {
    const QString module = QCoreApplication::applicationFilePath();
    if (module.isEmpty())
        return UserSettingsPath();
    const QString beside = SettingsPathBeside(module);
    const bool exists = QFileInfo::exists(beside);
    const bool writable = QFileInfo(QFileInfo(beside).absolutePath()).isWritable();
    return ChooseSettingsPath(beside, exists, writable, UserSettingsPath());
}

void PrepareSettingsFolder(const QString& settingsPath) {
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
}
