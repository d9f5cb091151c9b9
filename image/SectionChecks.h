#pragma once

#include "image/ImageError.h"
#include "image/ImageLayout.h"

#include <vector>

// Checks what every format must hold of its sections or segments: file bytes inside
// the file, and neither file ranges nor address ranges shared by two of them (an empty
// one shares nothing). Sorts them by RVA.
CImageResult CheckSections(std::vector<CImageSection>& sections, uint64_t fileSize,
                           bool fileRangesMayOverlap);
