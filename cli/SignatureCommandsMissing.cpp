// wib2-cli make and repair in a build without the signature maker: there is no Zydis
// instruction decoder for the target system (a cross build for Windows whose build
// machine has not fetched Zydis's source, see cmake/ZydisFromSource.cmake).
#include "cli/ExitStatus.h"
#include "cli/MakeCommand.h"
#include "cli/RepairCommand.h"
#include "messages/MessageCatalog.h"
#include "platform/TextCodec.h"

namespace {

std::string NotBuilt(std::string_view command, Language language) {
    return "wib2-cli: " +
           Cp932ToUtf8(FormatMessage(MessageId::CommandNotBuilt, language, {command})) + "\n";
}

std::string MakeMissing(Language language) {
    return NotBuilt("make", language);
}

std::string RepairMissing(Language language) {
    return NotBuilt("repair", language);
}

CCommandResult ReportMake(const CParsedArguments&, const CTerminal& terminal) {
    terminal.Error(MessageId::CommandNotBuilt, {"make"});
    return EXIT_USAGE;
}

CCommandResult ReportRepair(const CParsedArguments&, const CTerminal& terminal) {
    terminal.Error(MessageId::CommandNotBuilt, {"repair"});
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
