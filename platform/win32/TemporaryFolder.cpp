/*
 * Creates a uniquely named folder under the user's temporary path, and removes such a folder with
 * the files directly in it. Creation returns the path as UTF-8, or nothing on failure; removal
 * takes that path and reports nothing.
 */
#include "platform/TemporaryFolder.h"

#include "platform/win32/Unicode.h"

#include <atomic>
#include <windows.h>

namespace {

// How many names a new folder tries before giving up.
constexpr int MAX_TRIES = 100;

} // namespace

// The user's temporary folder is already theirs alone; a new folder inherits its rights.
std::optional<std::string> CreatePrivateTemporaryFolder() {
    static std::atomic<unsigned> counter{0};
    wchar_t base[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    // A result above MAX_PATH is the size needed, not a length written to base.
    if (length == 0 || length > MAX_PATH)
        return std::nullopt;
    for (int attempt = 0; attempt < MAX_TRIES; ++attempt) {
        const std::wstring folder =
            std::wstring(base, length) + L"wib2-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64() & 0xFFFFFF) + L"-" + std::to_wstring(counter++);
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return Utf8FromWide(folder);
        // Only a name already taken is worth another try, which gets the next counter value.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return std::nullopt;
    }
    return std::nullopt;
}

// Subfolders are not entered: DeleteFileW fails on them, and RemoveDirectoryW then leaves the
// folder standing.
void RemoveFolderAndFiles(const std::string& folder) noexcept {
    const std::wstring wideFolder = WideFromUtf8(folder);
    WIN32_FIND_DATAW item;
    HANDLE find = FindFirstFileW((wideFolder + L"\\*").c_str(), &item);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = item.cFileName;
            if (name != L"." && name != L"..")
                DeleteFileW((wideFolder + L"\\" + name).c_str());
        } while (FindNextFileW(find, &item));
        // Closed first, since an open search can keep the folder from being removed.
        FindClose(find);
    }
    RemoveDirectoryW(wideFolder.c_str());
}
