// wib2-cli: runs searches from the command line, for scripts and pipelines.
#include "cli/Command.h"
#include "cli/MakeCommand.h"
#include "cli/ProcessCommands.h"
#include "cli/RepairCommand.h"
#include "cli/SearchCommand.h"
#include "platform/CommandLine.h"
#include "platform/InterruptCleanup.h"

#include <span>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // What an interrupted run leaves (a private folder, -o's temporary file) is removed
    // on SIGINT, SIGTERM, SIGHUP and SIGQUIT.
    StartInterruptCleanup();
    const CCommand commands[] = {SearchCommand(), MakeCommand(), RepairCommand(), ModulesCommand(),
                                 DumpCommand()};
    std::vector<std::string> arguments;
    const CTerminal terminal;
    const int status = RunGuarded(terminal, [&] {
        arguments = CommandLineArguments(argc, argv);
        return 0;
    });
    if (status != 0)
        return status;
    std::span<const std::string> given(arguments);
    return RunCommandLine(commands, given.empty() ? given : given.subspan(1));
}
