#include "platform/InterruptCleanup.h"

#include "platform/internal/InterruptRegistry.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <signal.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

bool IsIgnored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

[[noreturn]] void Watch(CInterruptRegistry* registry, sigset_t watched) {
    for (;;) {
        int signal = 0;
        if (sigwait(&watched, &signal) != 0)
            continue;
        // The lock stays held: nothing new is made while the process ends.
        registry->mutex.lock();
        RemoveEverythingRegistered(*registry);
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
void StartWatching(CInterruptRegistry& registry) {
    registry.started = true;
    sigset_t watched;
    sigemptyset(&watched);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        if (!IsIgnored(signal))
            sigaddset(&watched, signal);
    sigset_t previous;
    if (pthread_sigmask(SIG_BLOCK, &watched, &previous) != 0)
        return;
    try {
        std::thread(Watch, &registry, watched).detach();
    } catch (const std::system_error&) {
        // No thread: the signals keep their default action, without the clean-up.
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
}

} // namespace

void RemoveFileQuietly(const std::string& path) noexcept {
    ::unlink(path.c_str());
}

void StartInterruptCleanup() {
    CInterruptRegistry& registry = InterruptRegistry();
    std::lock_guard lock(registry.mutex);
    if (!registry.started)
        StartWatching(registry);
}
