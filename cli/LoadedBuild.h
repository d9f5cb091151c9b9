#pragma once

#include "cli/ExitStatus.h"
#include "image/ExecutableImage.h"
#include "platform/File.h"
#include "platform/Result.h"
#include "signature/CallIndex.h"
#include "signature/PairIndex.h"
#include "signature/SignatureFile.h"

#include <memory>
#include <string>
#include <vector>

// A build read whole, with its headers and the indexes the signature tools search it
// with, built once.
struct CLoadedBuild {
    CFile file;
    std::vector<unsigned char> bytes;
    CExecutableImage image;
    std::unique_ptr<CPairIndex> index;
    std::unique_ptr<CCallIndex> calls;
    CSignatureFile view;
};

// Why a build could not be loaded: the exit status it ends the command with, and the
// message.
struct CLoadFailure {
    ExitStatus status;
    std::string message;
};

// Loads the build at path into build (which the indexes point into, so it stays put).
CResult<void, CLoadFailure> LoadBuild(const std::string& path, CLoadedBuild& build,
                                      const CImageReading& reading = {});
