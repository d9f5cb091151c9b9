/*
 * Saves bytes as the whole content of a file. What stat finds at the path decides the way: a
 * target that is not a regular file is opened and written in place, while a regular or missing one
 * is replaced by renaming a finished temporary file over it.
 */
#include "ui/ResultFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // write may take fewer bytes than asked; the loop sends the rest.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool WriteDirectly(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, bytes);
    return ::close(fd) == 0 && written;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode) {
    // rename cannot cross file systems, so the temporary file lies beside the target: "/a/b.txt"
    // gives "/a/", a bare name the current directory.
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string pattern = folder + ".wib2-save-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands first so that an earlier failure cannot skip it.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(name.data(), path.c_str()) == 0;
    if (!ok)
        ::unlink(name.data());
    return ok;
}

} // namespace

bool WriteResultFile(const std::string& path, std::string_view bytes) {
    if (path.empty())
        return false;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return WriteDirectly(path, bytes);
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
        return ReplaceFile(real ? std::string(real.get()) : path, bytes, info.st_mode & 07777);
    }
    if (errno != ENOENT)
        return false;
    // umask can only be read by setting it. With 022 a new file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ReplaceFile(path, bytes, 0666 & ~mask);
}
