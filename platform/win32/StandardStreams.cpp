#include "platform/StandardStreams.h"

#include <windows.h>

namespace {

// WriteFile on the standard handle passes the bytes as they are: no text-mode
// translation of line ends, whatever the C runtime's mode of the stream.
bool WriteAll(DWORD which, std::string_view bytes) {
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() < (1u << 30) ? static_cast<DWORD>(bytes.size()) : 1u << 30;
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

} // namespace

bool WriteStandardOutput(std::string_view bytes) {
    return WriteAll(STD_OUTPUT_HANDLE, bytes);
}

bool WriteStandardError(std::string_view bytes) {
    return WriteAll(STD_ERROR_HANDLE, bytes);
}
