#include "platform/InterruptCleanup.h"

#include "platform/internal/InterruptRegistry.h"
#include "platform/win32/Unicode.h"

#include <windows.h>

namespace {

// Runs on a thread of its own that the system starts for the console event. A file
// the search still holds open may stay behind: Windows removes no open file, unless it
// was opened for sharing its deletion, as a file being written is (it then goes when
// the process ends and closes it).
BOOL WINAPI OnConsoleEvent(DWORD) {
    CInterruptRegistry& registry = InterruptRegistry();
    registry.mutex.lock(); // held: nothing new is made while the process ends
    RemoveEverythingRegistered(registry);
    return FALSE; // the next handler, the system's, ends the process
}

} // namespace

void RemoveFileQuietly(const std::string& path) noexcept {
    try {
        DeleteFileW(WideFromUtf8(path).c_str());
    } catch (...) {
        // No memory for the wide path: the file stays, as the clean-up reports nothing.
    }
}

void StartInterruptCleanup() {
    CInterruptRegistry& registry = InterruptRegistry();
    std::lock_guard lock(registry.mutex);
    if (!registry.started)
        registry.started = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
}

void WatchForInterrupts(CInterruptRegistry&) {
    // The console handler runs the clean-up on a thread of the system's: nothing to start.
}
