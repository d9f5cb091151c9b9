#pragma once

#include "cli/UsageError.h"
#include "image/ExecutableImage.h"
#include "image/TargetHeaders.h"

#include <cstdint>
#include <string>

// How --mapped and --base ask the files to be read; what is wrong for a usage error.
CResult<CImageReading, CUsageError> ReadImageReading(bool mapped, const std::string* baseText);

// For a --check line: the section, the RVA and the VA of an offset, each in a column of
// its own after a tab, the VA padded to the image's width (8 or 16 digits); empty when
// the image maps nothing there.
std::string CheckAddressColumn(const CExecutableImage& image, uint64_t offset);
