// wib2: the desktop application.
#include "ui/SearchApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    CSearchApp app;
    app.InitInstance();
    return 0;
}
