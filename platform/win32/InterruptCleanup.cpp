#include "platform/InterruptCleanup.h"

#include "platform/TemporaryFolder.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>
#include <windows.h>

namespace {

// Never destroyed: the console's handler thread may use it while the process exits.
struct CRegistry {
    std::mutex mutex;
    std::vector<std::string> folders;
    bool started = false;
};

CRegistry& Registry() {
    static CRegistry* registry = new CRegistry;
    return *registry;
}

// Runs on a thread of its own that the system starts for the console event. A file
// the search still holds open may stay behind: Windows removes no open file.
BOOL WINAPI OnConsoleEvent(DWORD) {
    CRegistry& registry = Registry();
    registry.mutex.lock(); // held: no new folder is made while the process ends
    for (const std::string& folder : registry.folders)
        RemoveFolderAndFiles(folder);
    return FALSE; // the next handler, the system's, ends the process
}

} // namespace

std::optional<std::string> CreateFolderRemovedOnInterrupt() {
    CRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    if (!registry.started)
        registry.started = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
    std::optional<std::string> folder = CreatePrivateTemporaryFolder();
    if (!folder)
        return std::nullopt;
    try {
        registry.folders.push_back(*folder);
    } catch (const std::bad_alloc&) {
        RemoveFolderAndFiles(*folder);
        return std::nullopt;
    }
    return folder;
}

void RemoveFolderRemovedOnInterrupt(const std::string& folder) noexcept {
    CRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.folders, folder);
    RemoveFolderAndFiles(folder);
}
