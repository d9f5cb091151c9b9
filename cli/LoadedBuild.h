#pragma once

#include "image/ExecutableImage.h"
#include "platform/File.h"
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

// EXIT_OK when loaded; else the exit status, with the reason in error.
int LoadBuild(const std::string& path, CLoadedBuild& build, std::string& error);
