// The shared library the process fixture loads, with a marker of its own.
#ifdef _WIN32
#define FIXTURE_EXPORT extern "C" __declspec(dllexport)
#else
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

FIXTURE_EXPORT const char* FixtureLibraryMarker() {
    return "wib2 process fixture: library marker";
}
