/*
 * Splits the wide command line and returns it as UTF-8, because argv is in the ANSI code page and
 * can lack characters; argv serves only when the split fails.
 */
#include "platform/CommandLine.h"

#include "platform/win32/Unicode.h"

#include <windows.h>

#include <shellapi.h> // needs windows.h first

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}
