/*
 * Lays out the about box in its constructor, with fixed positions in dialog units. The font is set
 * first, because the units are measured from it and would otherwise fit another letter size.
 */
#include "ui/qt/AboutDialog.h"

#include "ui/qt/AppIcon.h"
#include "ui/qt/DialogUnits.h"
#include "ui/qt/Resources.h"
#include "ui/qt/UiText.h"

#include <QLabel>
#include <QPushButton>

CAboutDialog::CAboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(UiText(MessageId::AboutCaption));
    setFont(MakeDialogFont(ABOUT_DIALOG_POINT_SIZE));
    const CDialogUnits units(font());

    // An icon control takes the size of its icon, whatever the template says.
    auto* icon = new QLabel(this);
    const QPixmap picture = LoadAppIcon().pixmap(32, 32);
    icon->setPixmap(picture);
    icon->setGeometry(QRect(units.MapDialogRect(11, 17, 20, 20).topLeft(), picture.size()));

    auto* version = new QLabel(QString::fromUtf8(TEXT_ABOUT_VERSION), this);
    version->setTextFormat(Qt::PlainText);
    version->setGeometry(units.MapDialogRect(40, 10, 119, 8));

    auto* ok = new QPushButton(QString::fromUtf8(TEXT_ABOUT_OK), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setGeometry(units.MapDialogRect(178, 7, 50, 16));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // With base units of 8 by 16 pixels, for example, the box is 235 * 8 / 4 = 470 pixels wide and
    // 55 * 16 / 8 = 110 high.
    setFixedSize(units.X(235), units.Y(55));
}
