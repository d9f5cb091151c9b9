#include "platform/StandardStreams.h"

#include "platform/posix/WriteAll.h"

#include <cerrno>
#include <unistd.h>

bool WriteStandardOutput(std::string_view bytes) {
    return WriteAll(STDOUT_FILENO, bytes);
}

bool WriteStandardError(std::string_view bytes) {
    return WriteAll(STDERR_FILENO, bytes);
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool ReadStandardInput(std::string& bytes, size_t maxBytes) {
    char buffer[1 << 16];
    while (bytes.size() <= maxBytes) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return true;
}
