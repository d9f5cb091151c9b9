#pragma once

#include "image/ImageError.h"
#include "image/ImageLayout.h"

#include <vector>

// Checks what every format must hold of its sections or segments: file bytes inside
// the file, and neither file ranges nor address ranges shared by two of them (an empty
// one shares nothing). Sorts them by RVA.
// In a memory dump: the section's bytes lie at its RVA, all of its virtual size that the
// file holds (a dump holds .bss too, as zeros).
void PlaceAtRva(CImageSection& section, uint64_t fileSize);

CImageResult CheckSections(std::vector<CImageSection>& sections, uint64_t fileSize,
                           bool fileRangesMayOverlap);
