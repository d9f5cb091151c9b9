// wib2-cli make and repair in a build without the signature maker: there is no Zydis
// instruction decoder for the target system (a cross build for Windows whose build
// machine has not fetched Zydis's source, see cmake/ZydisFromSource.cmake).
#include "cli/ExitStatus.h"
#include "cli/MakeCommand.h"
#include "cli/RepairCommand.h"

namespace {

const char* MakeMissing() {
    return "wib2-cli: make is not part of this build: it needs the Zydis instruction decoder\n";
}

const char* RepairMissing() {
    return "wib2-cli: repair is not part of this build: it needs the Zydis instruction "
           "decoder\n";
}

CCommandResult ReportMake(const CParsedArguments&, const CTerminal& terminal) {
    terminal.ErrorText(MakeMissing());
    return EXIT_USAGE;
}

CCommandResult ReportRepair(const CParsedArguments&, const CTerminal& terminal) {
    terminal.ErrorText(RepairMissing());
    return EXIT_USAGE;
}

} // namespace

const CCommand& MakeCommand() {
    static const CCommand command{"make", {}, MakeMissing, ReportMake};
    return command;
}

const CCommand& RepairCommand() {
    static const CCommand command{"repair", {}, RepairMissing, ReportRepair};
    return command;
}
