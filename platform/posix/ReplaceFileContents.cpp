#include "platform/ReplaceFileContents.h"

#include "platform/InterruptCleanup.h"
#include "platform/posix/WriteAll.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

CFileWriteResult Fail(FileWriteError error, std::string path, int code) {
    return Failure(CFileWriteFailure{error, std::move(path), code != 0 ? std::strerror(code) : ""});
}

// The process's file mode creation mask. Linux shows it in /proc/self/status; only
// without that is it read by setting it, which for a moment gives any file another
// thread creates the mode 0666 or 0777.
mode_t CreationMask() {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The folder of path, ending in '/' ("./" for a bare name).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

CFileWriteResult WriteDirectly(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Fail(FileWriteError::OpenFailed, path, errno);
    const bool written = WriteAll(fd, bytes);
    const int error = errno;
    if (::close(fd) != 0 && written)
        return Fail(FileWriteError::WriteFailed, path, errno);
    if (!written)
        return Fail(FileWriteError::WriteFailed, path, error);
    return {};
}

// Where the bytes go: the file a path leads to through its links, and the old file's
// status when there is one.
struct CDestination {
    std::string path;
    std::optional<struct stat> existing;
};

// Follows the links of path, as the system would, to the file they name, which a link
// to nothing names too: that is the file to make. Empty with errno when path leads nowhere
// a file could be (a loop of links, a folder that is not one).
std::optional<CDestination> Resolve(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
        // Replace the file itself, not a link that leads to it.
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
        return CDestination{real ? std::string(real.get()) : path, info};
    }
    if (errno != ENOENT)
        return std::nullopt;
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(current.c_str(), &info) != 0)
            return errno == ENOENT ? std::optional(CDestination{current, std::nullopt})
                                   : std::nullopt;
        if (!S_ISLNK(info.st_mode))
            break; // made meanwhile: stat it again
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), PATH_MAX);
        if (length < 0)
            return std::nullopt;
        const std::string named(target.data(), static_cast<size_t>(length));
        current = named.front() == '/' ? named : FolderOf(current) + named;
    }
    if (::stat(current.c_str(), &info) == 0)
        return CDestination{current, info};
    errno = ELOOP;
    return std::nullopt;
}

// Whether the folder lets only a file's owner (or the folder's, or root) replace it,
// and this process is none of them.
bool StickyForUs(const std::string& folder, const struct stat& file) {
    struct stat info;
    const uid_t us = ::geteuid();
    return ::stat(folder.c_str(), &info) == 0 && (info.st_mode & S_ISVTX) != 0 && us != 0 &&
           us != file.st_uid && us != info.st_uid;
}

// Gives the new file the old one's owner, group and permission bits (the bits after the
// owner, which clears the set-user-ID bit). Empty on success, else the failure.
std::optional<CFileWriteFailure> TakeOver(int fd, const std::string& path,
                                          const std::optional<struct stat>& existing, mode_t mode) {
    if (existing) {
        struct stat made;
        if (::fstat(fd, &made) != 0)
            return CFileWriteFailure{FileWriteError::WriteFailed, path, std::strerror(errno)};
        if ((made.st_uid != existing->st_uid || made.st_gid != existing->st_gid) &&
            ::fchown(fd, existing->st_uid, existing->st_gid) != 0)
            return CFileWriteFailure{FileWriteError::OwnerNotKept, path, std::strerror(errno)};
    }
    if (::fchmod(fd, mode) != 0)
        return CFileWriteFailure{FileWriteError::WriteFailed, path, std::strerror(errno)};
    return std::nullopt;
}

CFileWriteResult ReplaceRegularFile(const CDestination& destination, std::string_view bytes,
                                    mode_t mode) {
    const std::string& path = destination.path;
    const std::string folder = FolderOf(path);
    std::vector<char> name;
    const std::string pattern = folder + ".wib2-XXXXXX";
    name.assign(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = -1;
    int error = 0;
    const std::optional<std::string> made =
        MakeFileRemovedOnInterrupt([&]() -> std::optional<std::string> {
            fd = ::mkostemp(name.data(), O_CLOEXEC);
            error = errno;
            return fd < 0 ? std::nullopt : std::optional<std::string>(name.data());
        });
    if (!made)
        return Fail(FileWriteError::CreateFailed, folder, fd < 0 ? error : ENOMEM);
    std::optional<CFileWriteFailure> failure = TakeOver(fd, path, destination.existing, mode);
    if (!failure && (!WriteAll(fd, bytes) || ::fsync(fd) != 0))
        failure = CFileWriteFailure{FileWriteError::WriteFailed, path, std::strerror(errno)};
    if (::close(fd) != 0 && !failure)
        failure = CFileWriteFailure{FileWriteError::WriteFailed, path, std::strerror(errno)};
    ReleaseFileRemovedOnInterrupt(*made, [&] {
        if (!failure && ::rename(made->c_str(), path.c_str()) != 0)
            failure = CFileWriteFailure{FileWriteError::ReplaceFailed, path, std::strerror(errno)};
        if (failure)
            ::unlink(made->c_str());
    });
    if (failure)
        return Failure(std::move(*failure));
    return {};
}

} // namespace

CFileWriteResult ReplaceFileContents(const std::string& path, std::string_view bytes) {
    if (path.empty())
        return Fail(FileWriteError::WriteFailed, path, ENOENT);
    const std::optional<CDestination> destination = Resolve(path);
    if (!destination)
        return Fail(FileWriteError::WriteFailed, path, errno);
    if (const std::optional<struct stat>& info = destination->existing) {
        if (S_ISFIFO(info->st_mode) || S_ISSOCK(info->st_mode))
            return Fail(FileWriteError::NotAFile, path, 0);
        if (!S_ISREG(info->st_mode))
            return WriteDirectly(path, bytes);
        if (::access(path.c_str(), W_OK) != 0)
            return Fail(FileWriteError::WriteFailed, path, errno);
        if (StickyForUs(FolderOf(destination->path), *info))
            return Fail(FileWriteError::StickyFolder, path, 0);
        return ReplaceRegularFile(*destination, bytes, info->st_mode & 07777);
    }
    return ReplaceRegularFile(*destination, bytes, 0666 & ~CreationMask());
}
