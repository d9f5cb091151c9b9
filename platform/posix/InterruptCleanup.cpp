#include "platform/InterruptCleanup.h"

#include "platform/internal/InterruptRegistry.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <signal.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The signals handled (those the process did not ignore when the clean-up started), and
// the thread that takes them once something is registered. Written before the handlers
// are installed and before watching is set, read by the handlers.
sigset_t g_handled;
pthread_t g_watcher;
std::atomic<bool> g_watching{false};

bool IsIgnored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Whatever thread the system chose: with nothing registered the signal ends the process
// at once, as it would without the clean-up; else the watching thread takes it, where
// the clean-up may lock and allocate.
void OnInterrupt(int signal) {
    if (g_watching.load(std::memory_order_acquire)) {
        pthread_kill(g_watcher, signal);
        return;
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal); // delivered once this handler returns and unblocks it
}

[[noreturn]] void Watch(CInterruptRegistry* registry) {
    for (;;) {
        int signal = 0;
        if (sigwait(&g_handled, &signal) != 0)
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

} // namespace

void RemoveFileQuietly(const std::string& path) noexcept {
    ::unlink(path.c_str());
}

void StartInterruptCleanup() {
    CInterruptRegistry& registry = InterruptRegistry();
    std::lock_guard lock(registry.mutex);
    if (registry.started)
        return;
    registry.started = true;
    // Handlers, not a thread: a search that registers nothing starts no thread for them.
    sigemptyset(&g_handled);
    for (int signal : INTERRUPTS)
        if (!IsIgnored(signal))
            sigaddset(&g_handled, signal);
    struct sigaction handler {};
    handler.sa_handler = OnInterrupt;
    handler.sa_mask = g_handled;
    handler.sa_flags = SA_RESTART;
    for (int signal : INTERRUPTS)
        if (sigismember(&g_handled, signal) == 1)
            sigaction(signal, &handler, nullptr);
}

void WatchForInterrupts(CInterruptRegistry& registry) {
    if (!registry.started || g_watching.load(std::memory_order_relaxed))
        return;
    // The thread starts with the signals blocked, as sigwait needs them.
    sigset_t previous;
    if (pthread_sigmask(SIG_BLOCK, &g_handled, &previous) != 0)
        return;
    try {
        std::thread watcher(Watch, &registry);
        g_watcher = watcher.native_handle();
        watcher.detach();
        g_watching.store(true, std::memory_order_release);
    } catch (const std::system_error&) {
        // No thread: an interrupt ends the process without the clean-up.
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}
