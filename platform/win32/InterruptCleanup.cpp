#include "platform/InterruptCleanup.h"

#include "platform/TemporaryFolder.h"
#include "platform/win32/Unicode.h"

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
    std::vector<std::string> files;
    bool started = false;
};

CRegistry& Registry() {
    static CRegistry* registry = new CRegistry;
    return *registry;
}

// Runs on a thread of its own that the system starts for the console event. A file
// the search still holds open may stay behind: Windows removes no open file, unless it
// was opened for sharing its deletion, as a file being written is (it then goes when
// the process ends and closes it).
BOOL WINAPI OnConsoleEvent(DWORD) {
    CRegistry& registry = Registry();
    registry.mutex.lock(); // held: no new folder is made while the process ends
    for (const std::string& file : registry.files)
        DeleteFileW(WideFromUtf8(file).c_str());
    for (const std::string& folder : registry.folders)
        RemoveFolderAndFiles(folder);
    return FALSE; // the next handler, the system's, ends the process
}

} // namespace

void StartInterruptCleanup() {
    CRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    if (!registry.started)
        registry.started = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
}

std::optional<std::string> CreateFolderRemovedOnInterrupt() {
    StartInterruptCleanup();
    CRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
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

std::optional<std::string>
MakeFileRemovedOnInterrupt(const std::function<std::optional<std::string>()>& make) {
    CRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    std::optional<std::string> file = make();
    if (!file)
        return std::nullopt;
    try {
        registry.files.push_back(*file);
    } catch (const std::bad_alloc&) {
        DeleteFileW(WideFromUtf8(*file).c_str());
        return std::nullopt;
    }
    return file;
}

void ReleaseFileRemovedOnInterrupt(const std::string& path, const std::function<void()>& finish) {
    CRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    finish();
    std::erase(registry.files, path);
}
