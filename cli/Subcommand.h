#pragma once

#include "cli/ExitStatus.h"
#include "platform/File.h"
#include "platform/StandardStreams.h"

#include <new>
#include <string>

// A message of a wib2-cli command on standard error, with the program's name.
inline void PrintCommandError(const std::string& text) {
    WriteStandardError("wib2-cli: " + text + "\n");
}

// Runs a command of wib2-cli the same way for every command: a usage error prints its
// reason and the usage, --help prints the usage, and a platform failure that escapes
// the command ends it with its message and EXIT_FAILED.
template <typename Options>
int RunSubcommand(int argc, char** argv, bool (*parse)(int, char**, Options&, std::string&),
                  const char* (*usage)(), int (*run)(const Options&)) {
    Options options;
    std::string error;
    if (!parse(argc, argv, options, error)) {
        PrintCommandError(error);
        WriteStandardError(usage());
        return EXIT_USAGE;
    }
    if (options.help) {
        WriteStandardOutput(usage());
        return EXIT_OK;
    }
    try {
        return run(options);
    } catch (const CFileException& e) {
        PrintCommandError(e.what());
    } catch (const std::bad_alloc&) {
        PrintCommandError("out of memory");
    }
    return EXIT_FAILED;
}
