// wib2-cli make in a build without the signature maker (no instruction decoder for the
// target system, as in the cross build for Windows).
#include "cli/MakeCommand.h"

#include "platform/StandardStreams.h"

int RunMakeCommand(int, char**) {
    WriteStandardError("wib2-cli: make is not part of this build (it needs the Zydis "
                       "instruction decoder)\n");
    return 64;
}
