/*
 * Replaces a file by filling a temporary one in the same folder and renaming it over the target,
 * so a reader of the path finds either the old bytes or the new. Existing targets that are not
 * regular files, such as devices and pipes, are written in place. Success is nullopt; failure is a
 * message ending in the system's error text.
 */
#include "platform/ReplaceFileContents.h"

#include "platform/posix/WriteAll.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Reason(const std::string& what, const std::string& path, int error) {
    return "cannot " + what + " \"" + path + "\": " + std::strerror(error);
}

std::optional<std::string> WriteDirectly(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Reason("open", path, errno);
    const bool written = WriteAll(fd, bytes);
    // Kept before close, which may overwrite errno.
    const int error = errno;
    if (::close(fd) != 0 && written)
        return Reason("write", path, errno);
    if (!written)
        return Reason("write", path, error);
    return std::nullopt;
}

std::optional<std::string> ReplaceRegularFile(const std::string& path, std::string_view bytes,
                                              mode_t mode) {
    const size_t slash = path.rfind('/');
    // The slash stays, so "/a" gives "/" and "dir/a" gives "dir/". The temporary file must be in
    // the target's folder because rename cannot cross file systems.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string pattern =
        (slash == std::string::npos ? std::string("./") : folder) + ".wib2-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return Reason("create a file in", folder, errno);
    std::optional<std::string> failure;
    // mkostemp creates the file with mode 0600, so the wanted mode is set here. The bytes are
    // synced before the rename, or a crash could leave the path leading to an incomplete file.
    if (::fchmod(fd, mode) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0)
        failure = Reason("write", path, errno);
    if (::close(fd) != 0 && !failure)
        failure = Reason("write", path, errno);
    if (!failure && ::rename(name.data(), path.c_str()) != 0)
        failure = Reason("replace", path, errno);
    if (failure)
        ::unlink(name.data());
    return failure;
}

} // namespace

std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view bytes) {
    if (path.empty())
        return Reason("write", path, ENOENT);
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return WriteDirectly(path, bytes);
        // rename asks for write permission on the folder only; without this check a read-only file
        // would be replaced.
        if (::access(path.c_str(), W_OK) != 0)
            return Reason("write", path, errno);
        // Replace the file itself, not a link that leads to it.
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
        return ReplaceRegularFile(real ? std::string(real.get()) : path, bytes,
                                  info.st_mode & 07777);
    }
    if (errno != ENOENT)
        return Reason("write", path, errno);
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives a
    // new file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ReplaceRegularFile(path, bytes, 0666 & ~mask);
}
