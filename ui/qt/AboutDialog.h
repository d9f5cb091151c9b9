#pragma once

#include <QDialog>

// The about box: the icon, the version line and OK.
class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent = nullptr);
};
