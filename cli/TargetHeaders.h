#pragma once

#include "cli/UsageError.h"
#include "image/ExecutableImage.h"
#include "image/TargetHeaders.h"

#include <cstdint>
#include <string>

// How --mapped and --base ask the files to be read; what is wrong for a usage error.
CResult<CImageReading, CUsageError> ReadImageReading(bool mapped, const std::string* baseText);

// For a --check line: a tab, the section, the RVA and the VA of an offset; empty when
// the image maps nothing there.
std::string CheckAddressColumn(const CExecutableImage& image, uint64_t offset);
