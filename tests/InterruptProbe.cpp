// A program for the interrupt tests: it makes a private folder removed on an interrupt,
// prints its path, then replaces the file named by its argument again and again, so
// that a signal finds it writing or flushing a temporary file beside that file.
#include "platform/InterruptCleanup.h"
#include "platform/ReplaceFileContents.h"

#include <cstdio>
#include <optional>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    StartInterruptCleanup();
    const std::optional<std::string> folder = CreateFolderRemovedOnInterrupt();
    if (!folder || !ReplaceFileContents(*folder + "/work.tmp", "work"))
        return 1;
    std::printf("%s\n", folder->c_str());
    std::fflush(stdout);
    const std::string bytes(8u << 20, 'x');
    for (;;)
        if (!ReplaceFileContents(argv[1], bytes))
            return 1;
}
