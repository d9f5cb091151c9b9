#pragma once

#include "cli/ExitStatus.h"
#include "cli/Terminal.h"
#include "messages/MessageId.h"
#include "platform/Result.h"
#include "signature/LoadedBuild.h"

#include <optional>
#include <string>
#include <vector>

// Why a build could not be loaded: the exit status it ends the command with, and the
// message with its details.
struct CLoadFailure {
    ExitStatus status;
    MessageId id;
    std::vector<std::string> details;
    std::optional<CImageFailure> image; // its text follows the details, in the same language

    std::string Text(const CTerminal& terminal) const;
};

// The exit status and message for a build that did not load.
CLoadFailure LoadFailureFor(const CBuildLoadFailure& failure);

// Loads the build at path into build (which the indexes point into, so it stays put).
CResult<void, CLoadFailure> LoadBuild(const std::string& path, CLoadedBuild& build,
                                      const CImageReading& reading = {});
