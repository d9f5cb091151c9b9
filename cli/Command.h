#pragma once

#include "cli/CommandLineGrammar.h"
#include "cli/Terminal.h"
#include "cli/UsageError.h"
#include "messages/Language.h"
#include "platform/Result.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

// What a command's run gives back: its exit status, or a usage error, for which the
// framework prints the reason and a hint to the help.
using CCommandResult = CResult<int, CUsageError>;

// The options every command takes besides its own.
enum CommonOption {
    OPTION_HELP = -1,    // -h, --help: print the usage and stop
    OPTION_UTF8 = -2,    // --utf8: text for a person in UTF-8, whatever the console's code page
    OPTION_QUIET = -3,   // --quiet: no progress on standard error
    OPTION_VERSION = -4, // --version: print the version and stop
};

// One command of wib2-cli. The search has the empty name: it is the default.
struct CCommand {
    std::string_view name;
    std::span<const COptionSpec> options; // its own; the common ones are added
    std::string (*usage)(Language);       // the help, UTF-8
    CCommandResult (*run)(const CParsedArguments& arguments, const CTerminal& terminal);
};

// What --version prints, the same for every command.
std::string VersionText();

// True when the parsed arguments hold the option.
bool HasOption(const CParsedArguments& arguments, int id);

// Runs the command line (the arguments after the program's name): picks the command
// by its name, parses the arguments with the one grammar, prints the help for --help,
// the version for --version and, for a usage error, the reason and a hint to the help,
// and runs the command under RunGuarded. Returns the exit status.
int RunCommandLine(std::span<const CCommand> commands, std::span<const std::string> arguments);

// Runs work and turns anything that escapes it into a message on the terminal and an
// exit status: a platform failure of files or memory into its message and EXIT_FAILED,
// anything else into EXIT_SOFTWARE. Nothing escapes.
int RunGuarded(const CTerminal& terminal, const std::function<int()>& work) noexcept;
