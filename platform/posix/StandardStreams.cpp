#include "platform/StandardStreams.h"

#include "platform/posix/WriteAll.h"

#include <unistd.h>

bool WriteStandardOutput(std::string_view bytes) {
    return WriteAll(STDOUT_FILENO, bytes);
}

bool WriteStandardError(std::string_view bytes) {
    return WriteAll(STDERR_FILENO, bytes);
}
