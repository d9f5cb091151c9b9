#include "platform/File.h"

#include "platform/win32/SystemError.h"
#include "platform/win32/Unicode.h"

#include <cerrno>
#include <system_error>
#include <windows.h>

namespace {

std::string DescribeFailure(const std::string& path, const std::string& operation, int error) {
    return "cannot " + operation + " \"" + path +
           "\": " + std::error_code(error, std::generic_category()).message();
}

// The largest count one ReadFile or WriteFile call is asked for.
constexpr uint64_t MAX_CHUNK = 1u << 30;

HANDLE AsHandle(void* handle) {
    return static_cast<HANDLE>(handle);
}

[[noreturn]] void RaiseLastError(const std::string& path, const char* operation) {
    throw CFileException(path, operation, ErrnoFromSystemError(GetLastError()));
}

// Locks the whole file, as far as it could ever grow, without waiting.
bool LockWhole(HANDLE handle) {
    OVERLAPPED at = {};
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                      MAXDWORD, &at) != FALSE;
}

void UnlockWhole(HANDLE handle) {
    OVERLAPPED at = {};
    UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &at);
}

// Marks the file to be removed when its last handle closes; from then on nobody can
// open it, so the path is free again only once it is really gone.
bool MarkForRemoval(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

bool IsPlainFile(HANDLE handle, bool refuseLinks) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
        return false;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    return !refuseLinks || !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// shareDenyNone lets others read, write and remove the file, as on Linux; without it
// the file is the opener's alone, as the class library's compatibility mode has it.
DWORD ShareModeFor(unsigned flags) {
    return (flags & CFile::shareDenyNone) ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                          : 0;
}

} // namespace

CFileException::CFileException(std::string path, std::string operation, int error)
    : std::runtime_error(DescribeFailure(path, operation, error)), m_path(std::move(path)),
      m_operation(std::move(operation)), m_error(error) {}

CFile::~CFile() {
    Abort();
}

bool CFile::Open(const std::string& path, unsigned flags) {
    Abort();
    m_anonymous = false;
    m_path.clear();

    const unsigned access = flags & (modeWrite | modeReadWrite);
    const unsigned known = modeWrite | modeReadWrite | shareDenyNone | modeCreate | regularOnly;
    if ((flags & ~known) != 0 || access == (modeWrite | modeReadWrite) || path.empty())
        return false;
    const std::wstring widePath = WideFromUtf8(path);

    HANDLE handle;
    if (!(flags & modeCreate)) {
        if (access != 0)
            return false; // writing without creating is not a mode of this class
        // Folders cannot be opened without FILE_FLAG_BACKUP_SEMANTICS; devices and
        // pipes are refused once open.
        handle = CreateFileW(widePath.c_str(), GENERIC_READ, ShareModeFor(flags), nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        if (!IsPlainFile(handle, false)) {
            CloseHandle(handle);
            return false;
        }
    } else {
        if (access == 0)
            return false;
        const DWORD desired =
            (access == modeWrite ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE) | DELETE;
        // OPEN_ALWAYS, not CREATE_ALWAYS: the file may only be emptied once this opener
        // holds it. A link is opened itself, so that regularOnly can refuse it.
        const DWORD linkFlag = (flags & regularOnly) ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
        handle = CreateFileW(widePath.c_str(), desired, ShareModeFor(flags), nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | linkFlag, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED &&
            !(flags & regularOnly)) {
            // Devices such as NUL grant no DELETE access: ask again without it.
            handle = CreateFileW(widePath.c_str(), desired & ~DELETE, ShareModeFor(flags), nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        }
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const bool plain = IsPlainFile(handle, (flags & regularOnly) != 0);
        if (!plain && ((flags & regularOnly) || GetFileType(handle) == FILE_TYPE_DISK)) {
            CloseHandle(handle); // a folder, or a link or device where only files may be
            return false;
        }
        // Devices and pipes are written as they are: nothing to empty, nothing to hold.
        if (plain) {
            if (!LockWhole(handle)) {
                CloseHandle(handle);
                return false;
            }
            m_locked = true;
            if (!SetEndOfFile(handle)) {
                UnlockWhole(handle);
                CloseHandle(handle);
                m_locked = false;
                return false;
            }
        }
    }
    m_handle = handle;
    m_path = path;
    return true;
}

uint64_t CFile::GetLength() const {
    LARGE_INTEGER size;
    if (!IsOpen())
        throw CFileException(m_path, "get the length of", EBADF);
    if (!GetFileSizeEx(AsHandle(m_handle), &size))
        RaiseLastError(m_path, "get the length of");
    return static_cast<uint64_t>(size.QuadPart);
}

uint64_t CFile::Seek(int64_t offset, SeekPosition from) {
    if (!IsOpen())
        throw CFileException(m_path, "seek in", EBADF);
    const DWORD method = from == begin ? FILE_BEGIN : from == current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(AsHandle(m_handle), distance, &position, method))
        RaiseLastError(m_path, "seek in");
    return static_cast<uint64_t>(position.QuadPart);
}

uint64_t CFile::Read(void* buffer, uint64_t count) {
    if (!IsOpen())
        throw CFileException(m_path, "read", EBADF);
    char* out = static_cast<char*>(buffer);
    uint64_t done = 0;
    while (done < count) {
        const DWORD chunk = static_cast<DWORD>(count - done < MAX_CHUNK ? count - done : MAX_CHUNK);
        DWORD got = 0;
        if (!ReadFile(AsHandle(m_handle), out + done, chunk, &got, nullptr))
            RaiseLastError(m_path, "read");
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

uint64_t CFile::ReadAt(uint64_t offset, void* buffer, uint64_t count) {
    if (!IsOpen())
        throw CFileException(m_path, "read", EBADF);
    // A read with an offset in its OVERLAPPED is a positioned read: threads that read
    // the same file at once do not disturb each other. It leaves the handle's position
    // after what it read; nothing is put back, since putting back is no atomic step.
    char* out = static_cast<char*>(buffer);
    uint64_t done = 0;
    DWORD error = ERROR_SUCCESS;
    while (done < count) {
        const DWORD chunk = static_cast<DWORD>(count - done < MAX_CHUNK ? count - done : MAX_CHUNK);
        const uint64_t at = offset + done;
        OVERLAPPED overlapped = {};
        overlapped.Offset = static_cast<DWORD>(at);
        overlapped.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        if (!ReadFile(AsHandle(m_handle), out + done, chunk, &got, &overlapped)) {
            if (GetLastError() != ERROR_HANDLE_EOF)
                error = GetLastError();
            break;
        }
        if (got == 0)
            break;
        done += got;
    }
    if (error != ERROR_SUCCESS)
        throw CFileException(m_path, "read", ErrnoFromSystemError(error));
    return done;
}

void CFile::ReadExactlyAt(uint64_t offset, void* buffer, uint64_t count) {
    if (ReadAt(offset, buffer, count) != count)
        throw CFileException::ChangedSize(m_path);
}

std::vector<unsigned char> CFile::ReadWhole() {
    std::vector<unsigned char> bytes(static_cast<size_t>(GetLength()));
    bytes.resize(static_cast<size_t>(ReadAt(0, bytes.data(), bytes.size())));
    return bytes;
}

void CFile::AdviseSequential() noexcept {
    // Windows takes this hint only when a file is opened; it reads ahead well enough.
}

void CFile::Write(const void* buffer, uint64_t count) {
    if (!IsOpen())
        throw CFileException(m_path, "write", EBADF);
    const char* in = static_cast<const char*>(buffer);
    uint64_t done = 0;
    while (done < count) {
        const DWORD chunk = static_cast<DWORD>(count - done < MAX_CHUNK ? count - done : MAX_CHUNK);
        DWORD put = 0;
        if (!WriteFile(AsHandle(m_handle), in + done, chunk, &put, nullptr)) {
            const DWORD error = GetLastError();
            // A handle opened for reading only: what Linux calls a bad descriptor.
            throw CFileException(m_path, "write",
                                 error == ERROR_ACCESS_DENIED ? EBADF
                                                              : ErrnoFromSystemError(error));
        }
        if (put == 0) // no progress and no error: treat as a full device
            throw CFileException(m_path, "write", ENOSPC);
        done += put;
    }
}

void CFile::Close() {
    if (!IsOpen())
        return;
    HANDLE handle = AsHandle(m_handle);
    m_handle = nullptr;
    if (m_locked)
        UnlockWhole(handle);
    m_locked = false;
    if (!CloseHandle(handle))
        RaiseLastError(m_path, "close");
}

void CFile::Abort() noexcept {
    if (!IsOpen())
        return;
    if (m_locked)
        UnlockWhole(AsHandle(m_handle));
    CloseHandle(AsHandle(m_handle));
    m_handle = nullptr;
    m_locked = false;
}

bool CFile::OpenAnonymous() {
    Abort();
    m_path.clear();
    // A file in the folder for temporary files that the system removes when its handle
    // closes, also when the process is ended from outside; nobody else may open it.
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"wib", 0, name) == 0)
        return false;
    const HANDLE handle =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return false;
    }
    m_handle = handle;
    m_anonymous = true;
    m_path = Utf8FromWide(name);
    return true;
}

void CFile::RemoveAndClose() {
    if (!MarkForRemoval(AsHandle(m_handle))) {
        const DWORD error = GetLastError();
        Abort();
        throw CFileException(m_path, "remove", ErrnoFromSystemError(error));
    }
    Close();
}

void CFile::DiscardAndClose() noexcept {
    if (IsOpen())
        MarkForRemoval(AsHandle(m_handle));
    Abort();
}

void CFile::Remove(const std::string& path) {
    if (path.empty() || !DeleteFileW(WideFromUtf8(path).c_str()))
        throw CFileException(path, "remove",
                             path.empty() ? ENOENT : ErrnoFromSystemError(GetLastError()));
}
