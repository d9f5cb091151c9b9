#include "platform/InterruptCleanup.h"

#include "platform/TemporaryFolder.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pthread.h>
#include <signal.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Never destroyed: the watching thread may use it while the process exits.
struct CRegistry {
    std::mutex mutex;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    sigset_t watched;
    bool started = false;
};

CRegistry& Registry() {
    static CRegistry* registry = new CRegistry;
    return *registry;
}

bool IsIgnored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

[[noreturn]] void Watch(CRegistry* registry) {
    for (;;) {
        int signal = 0;
        if (sigwait(&registry->watched, &signal) != 0)
            continue;
        // The lock stays held: no new folder is made while the process ends.
        registry->mutex.lock();
        for (const std::string& file : registry->files)
            ::unlink(file.c_str());
        for (const std::string& folder : registry->folders)
            RemoveFolderAndFiles(folder);
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        raise(signal);
        std::_Exit(128 + signal); // not reached: the default action ends the process
    }
}

// Blocks the signals in the calling thread and starts the thread that takes them.
void StartWatching(CRegistry& registry) {
    registry.started = true;
    sigemptyset(&registry.watched);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        if (!IsIgnored(signal))
            sigaddset(&registry.watched, signal);
    sigset_t previous;
    if (pthread_sigmask(SIG_BLOCK, &registry.watched, &previous) != 0)
        return;
    try {
        std::thread(Watch, &registry).detach();
    } catch (const std::system_error&) {
        // No thread: the signals keep their default action, without the clean-up.
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
}

} // namespace

void StartInterruptCleanup() {
    CRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    if (!registry.started)
        StartWatching(registry);
}

std::optional<std::string> CreateFolderRemovedOnInterrupt() {
    CRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    if (!registry.started)
        StartWatching(registry);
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
        ::unlink(file->c_str());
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
