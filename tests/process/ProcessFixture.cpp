// A program for the tests that read a running process: it loads its library, says
// "ready PID" on standard output and waits until its standard input closes.
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#define FIXTURE_IMPORT extern "C" __declspec(dllimport)
#else
#include <sys/prctl.h>
#include <unistd.h>
#define FIXTURE_IMPORT extern "C"
#endif

FIXTURE_IMPORT const char* FixtureLibraryMarker();

// Kept in the program's read-only data, where the tests' definition finds it.
volatile const char* const PROGRAM_MARKER = "wib2 process fixture: program marker";

int main() {
#if defined(__linux__) && defined(PR_SET_PTRACER)
    // Under Yama's ptrace scope 1 only ancestors may read a process: the tests read it
    // from a sibling.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
#endif
#ifdef _WIN32
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    std::printf("ready %lu %s %s\n", pid, const_cast<const char*>(PROGRAM_MARKER),
                FixtureLibraryMarker());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
