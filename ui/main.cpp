// wib2: the desktop application.
#include "ui/SearchApp.h"

#include <QApplication>
#include <QByteArrayList>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Qt has taken its own options out of argv: the rest are wib2 [DEFINITION [TARGET]].
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << argv[i];
    CSearchApp app(StartPathsFromArguments(arguments));
    app.InitInstance();
    return 0;
}
