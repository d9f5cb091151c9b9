#pragma once

#include "image/ExecutableImage.h"
#include "platform/File.h"

#include <string>

// The headers of a target, read through the file without loading it whole. A file that
// is neither PE nor ELF, or that cannot be read, gives an image that maps nothing; one
// whose headers lie gives the failure.
CResult<CExecutableImage, CImageFailure> LoadTargetHeaders(const std::string& path,
                                                           const CImageReading& reading = {});
// The same through a file already open.
CResult<CExecutableImage, CImageFailure> LoadTargetHeaders(CFile& file,
                                                           const CImageReading& reading = {});
// The same, with an image that maps nothing in place of the failure.
CExecutableImage ReadTargetHeaders(const std::string& path, const CImageReading& reading = {});
