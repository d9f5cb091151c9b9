#include "ui/win32/CommonBoxes.h"

#include "ui/win32/ProgramFiles.h"
#include "ui/win32/WideText.h"

#include <commdlg.h>

#include <cstring>
#include <cwchar>

namespace {

// Large enough for the long paths that the file dialogs may give.
constexpr size_t PATH_BUFFER = 32768;

} // namespace

void ShowMessageBox(HWND owner, const std::string& cp932Text) {
    // No icon asked for: the exclamation mark, as for every message of the program.
    MessageBoxW(owner, WideFromCp932(cp932Text).c_str(), ApplicationTitle().c_str(),
                MB_OK | MB_ICONEXCLAMATION);
}

bool AskYesNoBox(HWND owner, const std::string& cp932Text) {
    return MessageBoxW(owner, WideFromCp932(cp932Text).c_str(), ApplicationTitle().c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::optional<std::string> AskFilePath(HWND owner, const CFileRequest& request, bool save) {
    std::wstring file = WideFromUtf8(request.initialFileName);
    file.resize(PATH_BUFFER, L'\0');
    const std::wstring filter = FileDialogFilter(request.filter);
    // The dialogs take the extension without its dot; an empty one is still given.
    std::wstring extension = WideFromUtf8(request.defaultExtension);
    if (!extension.empty() && extension[0] == L'.')
        extension.erase(0, 1);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = DWORD(file.size());
    dialog.lpstrDefExt = extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING |
                   (save ? 0 : OFN_PATHMUSTEXIST);
    if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)))
        return std::nullopt;
    file.resize(std::wcslen(file.c_str()));
    return Utf8FromWide(file);
}

void CopyTextToClipboard(HWND owner, const std::string& utf8Text) {
    std::wstring text;
    for (const wchar_t c : WideFromUtf8(utf8Text)) {
        if (c == L'\n')
            text += L'\r';
        text += c;
    }
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr)
        return;
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    // The clipboard owns the memory once it has taken it.
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr)
        GlobalFree(memory);
    CloseClipboard();
}
