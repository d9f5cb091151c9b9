#pragma once

#include <mutex>
#include <string>
#include <vector>

// What an interrupt removes, kept alike on every system; each system's InterruptCleanup
// starts the clean-up (signal handlers and, once something is registered, a signal
// thread on Linux; a console handler on Windows) and says how one file goes.
struct CInterruptRegistry {
    std::mutex mutex;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    bool started = false;
};

// Never destroyed: the thread that handles an interrupt may use it while the process
// exits.
CInterruptRegistry& InterruptRegistry();

// Called with the mutex held before the first file or folder is registered, once the
// clean-up has started: from then on an interrupt is handled where the clean-up may
// run (on Linux the signal thread starts).
void WatchForInterrupts(CInterruptRegistry& registry);

// Removes every registered file and folder, with the mutex held by the caller.
void RemoveEverythingRegistered(CInterruptRegistry& registry) noexcept;

// Removes one file without a report (the system's own call; on Windows a file still
// open goes once it is closed, if it was opened for sharing its deletion).
void RemoveFileQuietly(const std::string& path) noexcept;
