#pragma once

#include "image/ExecutableImage.h"

#include <cstdint>
#include <string>

// The headers of a target, read through the file without loading it whole. A file that
// is neither PE nor ELF, or whose headers lie, gives an image that maps nothing.
CExecutableImage ReadTargetHeaders(const std::string& path);

// For a --check line: a tab, the section, the RVA and the VA of an offset; empty when
// the image maps nothing there.
std::string CheckAddressColumn(const CExecutableImage& image, uint64_t offset);
