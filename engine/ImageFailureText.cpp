#include "engine/ImageFailureText.h"

#include "messages/MessageCatalog.h"

namespace {

MessageId KindMessage(ImageError error) {
    switch (error) {
    case ImageError::Truncated:
        return MessageId::ImageTruncated;
    case ImageError::BadHeader:
        break;
    case ImageError::BadCount:
        return MessageId::ImageBadCount;
    case ImageError::SectionOutsideFile:
        return MessageId::ImageSectionOutsideFile;
    case ImageError::SectionsOverlap:
        return MessageId::ImageSectionsOverlap;
    case ImageError::BadRelocations:
        return MessageId::ImageBadRelocations;
    }
    return MessageId::ImageBadHeader;
}

} // namespace

std::string ImageFailureMessage(const CImageFailure& failure, Language language) {
    std::string text = FormatMessage(KindMessage(failure.error), language);
    if (!failure.detail.empty())
        text += " (" + failure.detail + ")";
    return text;
}

std::string NotAnImageMessage(uint64_t fileSize, Language language) {
    return FormatMessage(fileSize == 0 ? MessageId::NotAnImageEmpty : MessageId::NotAnImageRaw,
                         language);
}
