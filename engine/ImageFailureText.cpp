#include "engine/ImageFailureText.h"

#include "image/SectionName.h"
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

std::string AddressFailureMessage(const CAddressFailure& failure, const CAddress& address,
                                  Language language) {
    const std::string where = FormatAddress(address);
    switch (failure.error) {
    case AddressError::OutsideFile:
        break;
    case AddressError::NoFileBytes:
        if (failure.section)
            return FormatMessage(MessageId::AddressInSectionWithoutBytes, language,
                                 {where, PrintableSectionName(failure.section->name)});
        return FormatMessage(MessageId::AddressInMemoryWithoutBytes, language, {where});
    case AddressError::Unmapped:
        return FormatMessage(MessageId::AddressUnmapped, language, {where});
    case AddressError::NotAnImage:
        return FormatMessage(MessageId::AddressNeedsImage, language, {where});
    }
    return FormatMessage(MessageId::MakeOutsideFile, language, {where});
}

std::string NotAnImageMessage(uint64_t fileSize, Language language) {
    return FormatMessage(fileSize == 0 ? MessageId::NotAnImageEmpty : MessageId::NotAnImageRaw,
                         language);
}
