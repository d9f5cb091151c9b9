// wib2.exe: the dialog program for Windows. wib2 [DEFINITION [TARGET]]
#include "messages/MessageCatalog.h"
#include "platform/TextCodec.h"
#include "ui/presenter/PathsFromOutside.h"
#include "ui/win32/ProgramFiles.h"
#include "ui/win32/SearchWindow.h"
#include "ui/win32/WideText.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <exception>
#include <string>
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
    CResult<std::vector<std::string>, CStartArgumentError> paths = StartArgumentPaths(Arguments());
    if (!paths) {
        // A program without a console says what is wrong in a message box.
        // (FormatMessage is a macro of windows.h: the text is filled once converted.)
        const std::vector<std::string> details = {paths.Error().detail};
        const std::string text =
            FillPlaceholders(Cp932ToUtf8(MessageText(paths.Error().id, UserLanguage())), details) +
            "\n\n" + Cp932ToUtf8(MessageText(MessageId::DialogUsageLine, UserLanguage()));
        MessageBoxW(nullptr, WideFromUtf8(text).c_str(), ApplicationTitle().c_str(),
                    MB_OK | MB_ICONWARNING);
        return 64;
    }
    try {
        CSearchWindow window(instance, ProgramSettingsPath(), StartPathsFromArguments(*paths));
        window.DoModal();
    } catch (const std::exception&) {
        // Only memory exhaustion gets here, outside every command.
        return 1;
    }
    return 0;
}
