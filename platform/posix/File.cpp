#include "platform/File.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#ifdef __linux__
#include <sys/mman.h>
#endif
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "files of 4 GiB and more need a 64-bit off_t");

namespace {

std::string DescribeFailure(const std::string& path, const std::string& operation, int error) {
    return "cannot " + operation + " \"" + path +
           "\": " + std::error_code(error, std::generic_category()).message();
}

// The largest count one read or write call is asked for (Linux caps it anyway).
constexpr uint64_t MAX_CHUNK = 1u << 30;

// Closes without reporting: used on paths that already fail or must not throw.
void CloseQuietly(int fd) {
    if (fd >= 0)
        close(fd);
}

bool ClearNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Whether the path still names the file that fd has open. A holder of a work file
// removes it before letting go of it, so a file that was locked after it was removed
// is no longer anyone's to use.
bool PathStillNames(const std::string& path, int fd) {
    struct stat byPath, byHandle;
    return lstat(path.c_str(), &byPath) == 0 && fstat(fd, &byHandle) == 0 &&
           byPath.st_dev == byHandle.st_dev && byPath.st_ino == byHandle.st_ino;
}

// How often an exclusive create opens the path anew after finding it removed.
constexpr int MAX_CREATE_TRIES = 8;

} // namespace

CFileException::CFileException(std::string path, std::string operation, int error)
    : std::runtime_error(DescribeFailure(path, operation, error)), m_path(std::move(path)),
      m_operation(std::move(operation)), m_error(error) {}

CFile::~CFile() {
    if (m_fd >= 0) {
        if (m_locked)
            flock(m_fd, LOCK_UN);
        CloseQuietly(m_fd);
    }
}

bool CFile::Open(const std::string& path, unsigned flags) {
    if (m_fd >= 0) {
        if (m_locked)
            flock(m_fd, LOCK_UN);
        CloseQuietly(m_fd);
        m_fd = -1;
    }
    m_locked = false;
    m_anonymous = false;
    m_path.clear();

    const unsigned access = flags & (modeWrite | modeReadWrite);
    const unsigned known = modeWrite | modeReadWrite | shareDenyNone | modeCreate | regularOnly;
    if ((flags & ~known) != 0 || access == (modeWrite | modeReadWrite))
        return false;

    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end; the
    // flag is cleared again once the file is known to be usable.
    int fd;
    struct stat info;
    if (!(flags & modeCreate)) {
        if (access != 0)
            return false; // writing without creating is not a mode of this class
        // Refuse devices and FIFOs before opening them, then check what was opened.
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return false;
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !ClearNonBlocking(fd)) {
            CloseQuietly(fd);
            return false;
        }
    } else {
        if (access == 0)
            return false;
        const int mode = access == modeWrite ? O_WRONLY : O_RDWR;
        // No O_TRUNC: the file may only be emptied once this opener holds it.
        const int noFollow = (flags & regularOnly) ? O_NOFOLLOW : 0;
        for (int attempt = 0;; ++attempt) {
            fd = open(path.c_str(), mode | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | noFollow,
                      0666);
            if (fd < 0)
                return false;
            if (fstat(fd, &info) != 0 || !ClearNonBlocking(fd) ||
                ((flags & regularOnly) && !S_ISREG(info.st_mode))) {
                CloseQuietly(fd);
                return false;
            }
            // Devices and pipes (a save to /dev/stdout) are written as they are:
            // there is nothing to empty and nothing to hold.
            if (!S_ISREG(info.st_mode))
                break;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                m_locked = true;
                // Locked only after its holder removed it: open the path anew.
                if (!PathStillNames(path, fd)) {
                    flock(fd, LOCK_UN);
                    CloseQuietly(fd);
                    m_locked = false;
                    if (attempt + 1 < MAX_CREATE_TRIES)
                        continue;
                    return false;
                }
            } else if (errno == EWOULDBLOCK || errno == EINTR) {
                CloseQuietly(fd);
                return false;
            }
            // Any other lock failure means the file system has no locks: go on unheld.
            if (ftruncate(fd, 0) != 0) {
                CloseQuietly(fd);
                m_locked = false;
                return false;
            }
            break;
        }
    }
    m_fd = fd;
    m_path = path;
    return true;
}

uint64_t CFile::GetLength() const {
    struct stat info;
    if (fstat(m_fd, &info) != 0)
        throw CFileException(m_path, "get the length of", errno);
    return static_cast<uint64_t>(info.st_size);
}

uint64_t CFile::Seek(int64_t offset, SeekPosition from) {
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t position = lseek(m_fd, static_cast<off_t>(offset), whence);
    if (position < 0)
        throw CFileException(m_path, "seek in", errno);
    return static_cast<uint64_t>(position);
}

uint64_t CFile::Read(void* buffer, uint64_t count) {
    char* out = static_cast<char*>(buffer);
    uint64_t done = 0;
    while (done < count) {
        uint64_t chunk = count - done < MAX_CHUNK ? count - done : MAX_CHUNK;
        ssize_t got = read(m_fd, out + done, static_cast<size_t>(chunk));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw CFileException(m_path, "read", errno);
        }
        if (got == 0)
            break;
        done += static_cast<uint64_t>(got);
    }
    return done;
}

uint64_t CFile::ReadAt(uint64_t offset, void* buffer, uint64_t count) {
    char* out = static_cast<char*>(buffer);
    uint64_t done = 0;
    while (done < count) {
        const uint64_t chunk = count - done < MAX_CHUNK ? count - done : MAX_CHUNK;
        const ssize_t got =
            pread(m_fd, out + done, static_cast<size_t>(chunk), static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw CFileException(m_path, "read", errno);
        }
        if (got == 0)
            break;
        done += static_cast<uint64_t>(got);
    }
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
    posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void CFile::Write(const void* buffer, uint64_t count) {
    const char* in = static_cast<const char*>(buffer);
    uint64_t done = 0;
    while (done < count) {
        uint64_t chunk = count - done < MAX_CHUNK ? count - done : MAX_CHUNK;
        ssize_t put = write(m_fd, in + done, static_cast<size_t>(chunk));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw CFileException(m_path, "write", errno);
        }
        if (put == 0) // no progress and no error: treat as a full device
            throw CFileException(m_path, "write", ENOSPC);
        done += static_cast<uint64_t>(put);
    }
}

void CFile::Close() {
    if (m_fd < 0)
        return;
    int fd = m_fd;
    m_fd = -1;
    if (m_locked)
        flock(fd, LOCK_UN); // also releases it for copies of the descriptor in children
    m_locked = false;
    // Linux releases the descriptor even when close reports EINTR.
    if (close(fd) != 0 && errno != EINTR)
        throw CFileException(m_path, "close", errno);
}

void CFile::Abort() noexcept {
    if (m_fd < 0)
        return;
    if (m_locked)
        flock(m_fd, LOCK_UN);
    CloseQuietly(m_fd);
    m_fd = -1;
    m_locked = false;
}

bool CFile::OpenAnonymous() {
    Abort();
    m_path.clear();
    int fd = -1;
#ifdef __linux__
    // Memory the system pages out like a file: no folder, nothing to remove.
    fd = memfd_create("wib.tmp", MFD_CLOEXEC);
#endif
    if (fd < 0) {
        // Elsewhere, or where memory files are refused: a file in the folder for
        // temporary files, removed at once.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/wib2-XXXXXX";
        fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0 || unlink(pattern.c_str()) != 0) {
            CloseQuietly(fd);
            return false;
        }
        m_path = pattern + " (removed)";
    } else {
        m_path = "wib.tmp (in memory)";
    }
    m_fd = fd;
    m_anonymous = true;
    return true;
}

void CFile::RemoveAndClose() {
    if (!m_anonymous && unlink(m_path.c_str()) != 0) {
        const int error = errno;
        Abort();
        throw CFileException(m_path, "remove", error);
    }
    Close();
}

void CFile::DiscardAndClose() noexcept {
    if (m_fd >= 0 && !m_anonymous)
        unlink(m_path.c_str());
    Abort();
}

void CFile::Remove(const std::string& path) {
    if (unlink(path.c_str()) != 0)
        throw CFileException(path, "remove", errno);
}
