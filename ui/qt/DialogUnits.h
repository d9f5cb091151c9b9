#pragma once

#include <QFont>
#include <QRect>

// The dialog font of a template: "MS UI Gothic" where it exists, else a Japanese
// gothic that Debian ships.
QFont MakeDialogFont(int pointSize);

// Dialog units of a font, converted to pixels as the platform's dialog manager
// does: horizontally by a quarter of the average letter width, vertically by an
// eighth of the character height, each rounded to the nearest pixel.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    CDialogUnits(int baseUnitX, int baseUnitY) : m_baseUnitX(baseUnitX), m_baseUnitY(baseUnitY) {}

    int BaseUnitX() const { return m_baseUnitX; }
    int BaseUnitY() const { return m_baseUnitY; }

    int X(int dialogUnits) const;
    int Y(int dialogUnits) const;
    QRect MapDialogRect(int x, int y, int width, int height) const;

private:
    int m_baseUnitX;
    int m_baseUnitY;
};
