#include "ui/qt/DialogUnits.h"

#include <QFontMetrics>
#include <QStringList>

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

QFont MakeDialogFont(int pointSize) {
    QFont font;
    // The proportional IPA gothic is the closer match to the proportional original.
    font.setFamilies({QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseUnitX = (letters / 26 + 1) / 2;
    m_baseUnitY = metrics.height();
}

int CDialogUnits::X(int dialogUnits) const {
    return MulDiv(dialogUnits, m_baseUnitX, 4);
}

int CDialogUnits::Y(int dialogUnits) const {
    return MulDiv(dialogUnits, m_baseUnitY, 8);
}

QRect CDialogUnits::MapDialogRect(int x, int y, int width, int height) const {
    // Position and size are converted each on its own, as the dialog manager does.
    return QRect(X(x), Y(y), X(width), Y(height));
}
