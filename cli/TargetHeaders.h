#pragma once

#include "cli/UsageError.h"
#include "image/ExecutableImage.h"
#include "platform/File.h"

#include <cstdint>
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

// How --mapped and --base ask the files to be read; what is wrong for a usage error.
CResult<CImageReading, CUsageError> ReadImageReading(bool mapped, const std::string* baseText);

// For a --check line: a tab, the section, the RVA and the VA of an offset; empty when
// the image maps nothing there.
std::string CheckAddressColumn(const CExecutableImage& image, uint64_t offset);
