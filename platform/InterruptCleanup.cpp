#include "platform/InterruptCleanup.h"

#include "platform/TemporaryFolder.h"
#include "platform/internal/InterruptRegistry.h"

#include <algorithm>
#include <new>

CInterruptRegistry& InterruptRegistry() {
    static CInterruptRegistry* registry = new CInterruptRegistry;
    return *registry;
}

void RemoveEverythingRegistered(CInterruptRegistry& registry) noexcept {
    for (const std::string& file : registry.files)
        RemoveFileQuietly(file);
    for (const std::string& folder : registry.folders)
        RemoveFolderAndFiles(folder);
}

std::optional<std::string> CreateFolderRemovedOnInterrupt() {
    StartInterruptCleanup();
    CInterruptRegistry& registry = InterruptRegistry();
    std::lock_guard lock(registry.mutex);
    WatchForInterrupts(registry);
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
    CInterruptRegistry& registry = InterruptRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.folders, folder);
    RemoveFolderAndFiles(folder);
}

std::optional<std::string>
MakeFileRemovedOnInterrupt(const std::function<std::optional<std::string>()>& make) {
    CInterruptRegistry& registry = InterruptRegistry();
    std::lock_guard lock(registry.mutex);
    WatchForInterrupts(registry);
    std::optional<std::string> file = make();
    if (!file)
        return std::nullopt;
    try {
        registry.files.push_back(*file);
    } catch (const std::bad_alloc&) {
        RemoveFileQuietly(*file);
        return std::nullopt;
    }
    return file;
}

void ReleaseFileRemovedOnInterrupt(const std::string& path, const std::function<void()>& finish) {
    CInterruptRegistry& registry = InterruptRegistry();
    std::lock_guard lock(registry.mutex);
    finish();
    std::erase(registry.files, path);
}
