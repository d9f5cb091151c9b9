/*
 * Gives each kind of image error a fixed English text, which Message joins to the detail of one
 * failure.
 */
#include "image/ImageError.h"

const char* ImageErrorText(ImageError error) {
    switch (error) {
    case ImageError::Truncated:
        return "the file ends inside its headers";
    case ImageError::BadHeader:
        return "a header field holds an impossible value";
    case ImageError::BadCount:
        return "a header gives an absurd number of entries";
    case ImageError::SectionOutsideFile:
        return "a section lies past the end of the file";
    case ImageError::SectionsOverlap:
        return "two sections overlap";
    case ImageError::BadRelocations:
        return "the base relocation table is malformed";
    }
    // Reached only by a value that is none of the enumerators, since each has its case above.
    return "unknown error";
}

std::string CImageFailure::Message() const {
    std::string text = ImageErrorText(error);
    // An empty detail would leave bare brackets after the text.
    if (!detail.empty())
        text += " (" + detail + ")";
    return text;
}
