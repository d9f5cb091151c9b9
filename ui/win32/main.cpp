// wib2.exe: the dialog program for Windows. wib2 [DEFINITION [TARGET]]
#include "ui/presenter/PathsFromOutside.h"
#include "ui/win32/ProgramFiles.h"
#include "ui/win32/SearchWindow.h"
#include "ui/win32/WideText.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <exception>
#include <vector>

namespace {

std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            arguments.push_back(Utf8FromWide(argv[i]));
        LocalFree(argv);
    }
    return arguments;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // The result box's window class, "RICHEDIT". Without it the dialog cannot be
    // made, and the program ends without a window.
    LoadLibraryW(L"riched32.dll");
    try {
        CSearchWindow window(instance, ProgramSettingsPath(), StartPathsFromArguments(Arguments()));
        window.DoModal();
    } catch (const std::exception&) {
        // Only memory exhaustion gets here, outside every command.
        return 1;
    }
    return 0;
}
