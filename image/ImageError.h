#pragma once

#include "platform/Result.h"

#include <string>

// Why the headers of a PE or ELF file could not be used.
enum class ImageError {
    Truncated,          // a header or table ends past the end of the file
    BadHeader,          // a field holds a value no loader accepts
    BadCount,           // a count of sections, segments or entries beyond reason
    SectionOutsideFile, // a section's or segment's bytes end past the end of the file
    SectionsOverlap,    // two sections or segments claim the same bytes or addresses
    BadRelocations,     // the base relocation table does not parse
};

// An error with the detail of where it was found, e.g. the section's name (printable
// ASCII). Its text for a person is ImageFailureMessage's (engine/ImageFailureText.h).
struct CImageFailure {
    ImageError error = ImageError::BadHeader;
    std::string detail;
};

// Success, or why the headers could not be used.
using CImageResult = CResult<void, CImageFailure>;

inline Failure<CImageFailure> ImageFailure(ImageError error, std::string detail) {
    return Failure(CImageFailure{error, std::move(detail)});
}
