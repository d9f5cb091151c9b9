#include "cli/OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

namespace {

std::string Reason(const std::string& what, const std::string& path) {
    return "cannot " + what + " \"" + path + "\": " + std::strerror(errno);
}

bool WriteDirectly(const std::string& path, std::string_view bytes, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason("open", path);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok)
        error = Reason("write", path);
    if (::close(fd) != 0 && ok) {
        error = Reason("write", path);
        ok = false;
    }
    return ok;
}

bool ReplaceRegularFile(const std::string& path, std::string_view bytes, mode_t mode,
                        std::string& error) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string pattern =
        (slash == std::string::npos ? std::string("./") : folder) + ".wib2-out-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Reason("create a file in", folder);
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (!ok)
        error = Reason("write", path);
    if (::close(fd) != 0 && ok) {
        error = Reason("write", path);
        ok = false;
    }
    if (ok && ::rename(name.data(), path.c_str()) != 0) {
        error = Reason("replace", path);
        ok = false;
    }
    if (!ok)
        ::unlink(name.data());
    return ok;
}

} // namespace

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
    if (path == "-" || path == "/dev/stdout") {
        if (!WriteAll(STDOUT_FILENO, bytes)) {
            error = Reason("write", path);
            return false;
        }
        return true;
    }

    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return WriteDirectly(path, bytes, error);
        // A file the user may not write is not replaced behind its back.
        if (::access(path.c_str(), W_OK) != 0) {
            error = Reason("write", path);
            return false;
        }
        // Replace the file itself, not a link that leads to it.
        char resolved[PATH_MAX];
        const std::string real = ::realpath(path.c_str(), resolved) ? resolved : path;
        return ReplaceRegularFile(real, bytes, info.st_mode & 07777, error);
    }
    if (errno != ENOENT) {
        error = Reason("write", path);
        return false;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ReplaceRegularFile(path, bytes, 0666 & ~mask, error);
}
