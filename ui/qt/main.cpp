// wib2: the desktop application.
#include "messages/MessageCatalog.h"
#include "platform/TextCodec.h"
#include "ui/qt/SearchApp.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char USAGE_ENGLISH[] =
    "Usage: wib2 [DEFINITION [TARGET]]\n"
    "\n"
    "Opens the wib2 dialog, with the definition file (.wib) and the target\n"
    "file in its path boxes when they are given (else the last ones searched).\n"
    "Qt's own options (-platform, -style, ...) are taken too.\n"
    "\n"
    "  -h, --help  show this help\n"
    "  --version   show the version\n"
    "\n"
    "For searches from the command line and scripts: wib2-cli --help.\n";

const char USAGE_JAPANESE[] =
    "使い方: wib2 [定義ファイル [検索対象]]\n"
    "\n"
    "wib2 のダイアログを開きます。定義ファイル (.wib) と検索対象が指定されれば\n"
    "それをパスの欄に入れます (指定されなければ前回検索したもの)。\n"
    "Qt のオプション (-platform、-style など) も使えます。\n"
    "\n"
    "  -h, --help  このヘルプを表示する\n"
    "  --version   バージョンを表示する\n"
    "\n"
    "コマンドラインやスクリプトからの検索には: wib2-cli --help\n";

// --help and --version, answered before any window or display is needed. Returns the
// exit status, or -1 to go on.
int AnswerWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return -1;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            const char* usage =
                UserLanguage() == Language::Japanese ? USAGE_JAPANESE : USAGE_ENGLISH;
            return std::fputs(usage, stdout) < 0 ? 1 : 0;
        }
        if (std::strcmp(argv[i], "--version") == 0)
            return std::fputs("wib2 Version 2.0b (" WIB2_VERSION_TEXT ")\n", stdout) < 0 ? 1 : 0;
    }
    return -1;
}

// A usage error: the reason and a hint to the help on standard error; exit status 64.
int UsageError(MessageId reason, const std::string& detail) {
    const Language language = UserLanguage();
    const std::string text =
        "wib2: " + Cp932ToUtf8(FormatMessage(reason, language, {Utf8ToCp932(detail)})) + "\n" +
        Cp932ToUtf8(FormatMessage(MessageId::UsageHint, language, {"wib2"})) + "\n";
    std::fputs(text.c_str(), stderr);
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    if (const int status = AnswerWithoutWindow(argc, argv); status >= 0)
        return status;
    QApplication application(argc, argv);
    // Qt has taken its own options out of argv: the rest are wib2 [DEFINITION [TARGET]].
    // The file system's bytes become UTF-8 here, as the presenter takes paths.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(QFile::decodeName(argv[i]).toStdString());
    CResult<std::vector<std::string>, CStartArgumentError> paths = StartArgumentPaths(arguments);
    if (!paths)
        return UsageError(paths.Error().id, paths.Error().detail);
    CSearchApp app(StartPathsFromArguments(*paths));
    app.InitInstance();
    return 0;
}
