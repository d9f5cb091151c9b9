/*
 * Replaces a file's contents by writing the bytes to a new file in the same folder and then
 * putting it in the old one's place, so a failed write leaves the old contents as they were.
 * ReplaceFileContents opens the path first to choose the route: a missing or disk file goes
 * through ReplaceRegularFile, a pipe is refused, and another device is written through the handle
 * already open. Win32 failures travel in the thread's last error, so each step reads it before
 * making another system call.
 */
#include "platform/ReplaceFileContents.h"

#include "platform/InterruptCleanup.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/Unicode.h"

#include <atomic>
#include <windows.h>

namespace {

CFileWriteFailure Reason(FileWriteError what, const std::string& path, DWORD error) {
    return CFileWriteFailure{what, path, DescribeSystemError(error)};
}

// On false the cause is in GetLastError for the caller to read; empty bytes succeed without a
// write.
bool WriteAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit length, so larger data goes in pieces of at most 1 GiB: 2.5 GiB
        // becomes 1, 1 and 0.5 when each write is complete.
        const DWORD chunk = bytes.size() < (1u << 30) ? static_cast<DWORD>(bytes.size()) : 1u << 30;
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr))
            return false;
        if (written == 0) {
            SetLastError(ERROR_HANDLE_DISK_FULL); // no progress and no error: a full device
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Takes over the handle and closes it on both paths.
CFileWriteResult WriteDirectly(HANDLE handle, const std::string& path, std::string_view bytes) {
    if (!WriteAll(handle, bytes)) {
        // Read before CloseHandle, which may overwrite it.
        const DWORD error = GetLastError();
        CloseHandle(handle);
        return Failure(Reason(FileWriteError::WriteFailed, path, error));
    }
    CloseHandle(handle);
    return {};
}

// The file a link leads to, so that the link stays and the file it names is replaced.
std::wstring FinalPath(HANDLE handle, const std::wstring& path) {
    const DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
    if (needed == 0)
        return path;
    std::wstring final(needed, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(handle, final.data(), needed, FILE_NAME_NORMALIZED);
    // The first call counts the terminating null and a successful second one does not: \\?\C:\a
    // gives 9, then 8. A length of needed or more means the path grew in between and did not fit.
    if (length == 0 || length >= needed)
        return path;
    final.resize(length);
    return final;
}

// Keeps the separator so that a name can be appended: C:\d\a.txt gives C:\d\, C:a.txt gives C:,
// and a bare name gives an empty folder, meaning the current one.
std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : std::wstring();
    return path.substr(0, slash + 1);
}

// A new file of a unique name in the folder of path, which an interrupt removes until
// it is released (its deletion is shared for that).
HANDLE CreateSibling(const std::wstring& path, std::wstring& name) {
    // The process id separates running processes and the counter separates calls and threads
    // within one.
    static std::atomic<unsigned> counter{0};
    const std::wstring folder = FolderOf(path);
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + L".wib2-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(counter++);
        MakeFileRemovedOnInterrupt([&]() -> std::optional<std::string> {
            handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE)
                return std::nullopt;
            return Utf8FromWide(name);
        });
        // Only a name already taken is worth another try; CREATE_NEW never opens a file that
        // exists.
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return handle;
    }
    return INVALID_HANDLE_VALUE;
}

CFileWriteResult ReplaceRegularFile(const std::string& path, const std::wstring& target,
                                    bool exists, std::string_view bytes) {
    std::wstring temporary;
    HANDLE handle = CreateSibling(target, temporary);
    if (handle == INVALID_HANDLE_VALUE)
        return Failure(
            Reason(FileWriteError::CreateFailed, Utf8FromWide(FolderOf(target)), GetLastError()));
    std::optional<CFileWriteFailure> failure;
    // Flushed before the swap, so that the target's name does not come to stand for data still in
    // the cache.
    if (!WriteAll(handle, bytes) || !FlushFileBuffers(handle))
        failure = Reason(FileWriteError::WriteFailed, path, GetLastError());
    // The handle shares only deletion, so it is closed before ReplaceFileW has to open the file;
    // an earlier failure is kept.
    if (!CloseHandle(handle) && !failure)
        failure = Reason(FileWriteError::WriteFailed, path, GetLastError());
    ReleaseFileRemovedOnInterrupt(Utf8FromWide(temporary), [&] {
        // ReplaceFileW keeps the old file's attributes and rights; a new file simply moves.
        if (!failure &&
            !(exists && ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) &&
            !MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            failure = Reason(FileWriteError::ReplaceFailed, path, GetLastError());
        if (failure)
            DeleteFileW(temporary.c_str());
    });
    if (failure)
        return Failure(std::move(*failure));
    return {};
}

} // namespace

CFileWriteResult ReplaceFileContents(const std::string& path, std::string_view bytes) {
    if (path.empty())
        return Failure(Reason(FileWriteError::WriteFailed, path, ERROR_PATH_NOT_FOUND));
    const std::wstring widePath = WideFromUtf8(path);
    // Opening the existing file for writing tells a device from a file and refuses a
    // file the user may not write; it changes nothing in it.
    HANDLE handle = CreateFileW(widePath.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Only a missing file may be created; a missing folder or denied access ends here.
        if (error != ERROR_FILE_NOT_FOUND)
            return Failure(Reason(FileWriteError::WriteFailed, path, error));
        return ReplaceRegularFile(path, widePath, false, bytes);
    }
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_PIPE) {
        CloseHandle(handle); // a named pipe would wait for its other end
        return Failure(CFileWriteFailure{FileWriteError::NotAFile, path, std::string()});
    }
    if (type != FILE_TYPE_DISK)
        return WriteDirectly(handle, path, bytes);
    // Needs the handle still open, so it comes before CloseHandle.
    const std::wstring target = FinalPath(handle, widePath);
    CloseHandle(handle);
    return ReplaceRegularFile(path, target, true, bytes);
}
