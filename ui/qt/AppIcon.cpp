/*
 * Builds one icon from pictures of several sizes, so that Qt can pick a fitting one for each use.
 */
#include "ui/qt/AppIcon.h"

QIcon LoadAppIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/wib2-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/wib2-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/wib2-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/icons/wib2-256.png"), QSize(256, 256));
    return icon;
}
