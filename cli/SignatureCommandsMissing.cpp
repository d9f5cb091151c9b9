// wib2-cli make and repair in a build without the signature maker: there is no Zydis
// instruction decoder for the target system (a cross build for Windows whose build
// machine has not fetched Zydis's source, see cmake/ZydisFromSource.cmake).
#include "cli/MakeCommand.h"
#include "cli/RepairCommand.h"

#include "platform/StandardStreams.h"

#include <string>

namespace {

int Missing(const char* command) {
    WriteStandardError(std::string("wib2-cli: ") + command +
                       " is not part of this build: it needs the Zydis instruction decoder\n");
    return 64;
}

} // namespace

int RunMakeCommand(int, char**) {
    return Missing("make");
}

int RunRepairCommand(int, char**) {
    return Missing("repair");
}
