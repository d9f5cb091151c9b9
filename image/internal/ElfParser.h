#pragma once

#include "image/ByteSource.h"
#include "image/ImageError.h"
#include "image/ImageLayout.h"

// Whether the file starts with "\x7F" "ELF".
bool LooksLikeElf(const CByteSource& source);
// Reads the loadable segments and, where present, the section headers of an ELF32 or
// ELF64 file.
// Mapped, the segments lie at their RVAs (a memory dump), and the section headers,
// which no loader maps, are not read.
CImageResult ParseElf(const CByteSource& source, CImageLayout& layout, bool mapped);
