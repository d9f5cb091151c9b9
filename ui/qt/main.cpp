// wib2: the desktop application.
#include "ui/qt/SearchApp.h"

#include <QApplication>
#include <QByteArrayList>

#include <cstdio>
#include <cstring>

namespace {

const char USAGE[] = "Usage: wib2 [DEFINITION [TARGET]]\n"
                     "\n"
                     "Opens the wib2 dialog, with the definition file (.wib) and the target\n"
                     "file in its path boxes when they are given (else the last ones searched).\n"
                     "Qt's own options (-platform, -style, ...) are taken too.\n"
                     "\n"
                     "  -h, --help  show this help\n"
                     "  --version   show the version\n"
                     "\n"
                     "For searches from the command line and scripts: wib2-cli --help.\n";

// --help and --version, answered before any window or display is needed; anything
// else that is not Qt's is a path. Returns the exit status, or -1 to go on.
int AnswerWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return -1;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return std::fputs(USAGE, stdout) < 0 ? 1 : 0;
        if (std::strcmp(argv[i], "--version") == 0)
            return std::fputs("wib2 Version 2.0b (" WIB2_VERSION_TEXT ")\n", stdout) < 0 ? 1 : 0;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (const int status = AnswerWithoutWindow(argc, argv); status >= 0)
        return status;
    QApplication application(argc, argv);
    // Qt has taken its own options out of argv: the rest are wib2 [DEFINITION [TARGET]].
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << argv[i];
    CSearchApp app(StartPathsFromArguments(arguments));
    app.InitInstance();
    return 0;
}
