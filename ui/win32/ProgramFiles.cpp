#include "ui/win32/ProgramFiles.h"

#include "ui/presenter/SettingsLocation.h"
#include "ui/win32/WideText.h"

#include <windows.h>

#include <shlobj.h>

namespace {

std::wstring WideModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        // A buffer that is too small gives a length equal to its size, so only a smaller length
        // proves the path whole; otherwise the buffer doubles, 260 to 520, and the call is
        // repeated.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

bool FolderIsWritable(const std::wstring& folder) {
    // Only trying tells: the folder's rights, a read-only medium and virtualisation
    // all have their say.
    const std::wstring probe =
        folder + L"\\wib2-write-test-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    // CREATE_NEW fails rather than touch an existing file, and closing the handle deletes the
    // probe.
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

std::string UserSettingsPath() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return Utf8FromWide(folder) + "\\wib2\\wib2.ini";
}

} // namespace

std::string ModulePath() {
    return Utf8FromWide(WideModulePath());
}

std::wstring ApplicationTitle() {
    std::wstring name = WideModulePath();
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind(L'.');
    // Only the last extension goes: a.b.exe gives a.b. A name that starts with its only dot is
    // kept whole.
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? L"wib2" : name;
}

std::string ProgramSettingsPath() {
    const std::string beside = SettingsPathBeside(ModulePath());
    const std::wstring wideBeside = WideFromUtf8(beside);
    const bool exists = GetFileAttributesW(wideBeside.c_str()) != INVALID_FILE_ATTRIBUTES;
    const size_t slash = wideBeside.find_last_of(L"\\/");
    const bool writable =
        slash != std::wstring::npos && FolderIsWritable(wideBeside.substr(0, slash));
    const std::string user = UserSettingsPath();
    if (user.empty())
        return beside;
    const std::wstring wideUser = WideFromUtf8(user);
    if (SeedsUserSettings(exists, writable,
                          GetFileAttributesW(wideUser.c_str()) != INVALID_FILE_ATTRIBUTES)) {
        // A failed copy only loses the paths remembered before.
        CreateDirectoryW(wideUser.substr(0, wideUser.find_last_of(L'\\')).c_str(), nullptr);
        CopyFileW(wideBeside.c_str(), wideUser.c_str(), TRUE);
    }
    return ChooseSettingsPath(beside, writable, user);
}
