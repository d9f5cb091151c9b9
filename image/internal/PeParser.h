#pragma once

#include "image/ByteSource.h"
#include "image/ImageError.h"
#include "image/ImageLayout.h"

// Whether the file starts with "MZ" and its e_lfanew leads to "PE\0\0".
bool LooksLikePe(const CByteSource& source);
// Reads the headers, section table and base relocations of a PE32 or PE32+ file.
// Mapped, the sections lie at their RVAs (a memory dump).
CImageResult ParsePe(const CByteSource& source, CImageLayout& layout, bool mapped);
