#pragma once

#include "image/ExecutableImage.h"
#include "platform/File.h"
#include "platform/Result.h"
#include "signature/CallIndex.h"
#include "signature/PairIndex.h"
#include "signature/SignatureFile.h"

#include <memory>
#include <string>
#include <vector>

// Why a build could not be loaded: the file cannot be opened, or its headers do not
// parse (the image's failure). The front end renders it.
// NotFound: the path names nothing; NotOpened: it names something that cannot be read.
enum class BuildLoadError { NotFound, NotOpened, BadImage };

struct CBuildLoadFailure {
    BuildLoadError error = BuildLoadError::NotOpened;
    std::string path;
    CImageFailure image; // on BadImage
};

// A build read whole, with its headers and the indexes the signature tools search it
// with, built once. The view and the indexes point into the object, so it stays put.
struct CLoadedBuild {
    CFile file;
    std::vector<unsigned char> bytes;
    CExecutableImage image;
    std::unique_ptr<CPairIndex> index;
    std::unique_ptr<CCallIndex> calls;
    CSignatureFile view;

    CLoadedBuild() = default;
    CLoadedBuild(const CLoadedBuild&) = delete;
    CLoadedBuild& operator=(const CLoadedBuild&) = delete;

    // Reads the build at path (as a memory dump where reading says so).
    CResult<void, CBuildLoadFailure> Load(const std::string& path,
                                          const CImageReading& reading = {});
};
