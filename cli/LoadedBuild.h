#pragma once

#include "cli/ExitStatus.h"
#include "platform/Result.h"
#include "signature/LoadedBuild.h"

#include <string>

// Why a build could not be loaded: the exit status it ends the command with, and the
// message.
struct CLoadFailure {
    ExitStatus status;
    std::string message;
};

// The exit status and message for a build that did not load.
CLoadFailure LoadFailureFor(const CBuildLoadFailure& failure);

// Loads the build at path into build (which the indexes point into, so it stays put).
CResult<void, CLoadFailure> LoadBuild(const std::string& path, CLoadedBuild& build,
                                      const CImageReading& reading = {});
