#include "signature/BuildLoadText.h"

#include "engine/ImageFailureText.h"
#include "messages/MessageCatalog.h"

MessageId BuildLoadMessageId(const CBuildLoadFailure& failure) {
    switch (failure.error) {
    case BuildLoadError::NotFound:
        return MessageId::TargetNotFoundNamed;
    case BuildLoadError::NotOpened:
        return MessageId::TargetNotOpenedNamed;
    case BuildLoadError::BadImage:
        break;
    }
    return MessageId::FileAndReason;
}

std::string BuildLoadMessage(const CBuildLoadFailure& failure, Language language) {
    if (failure.error != BuildLoadError::BadImage)
        return FormatMessage(BuildLoadMessageId(failure), language, {failure.path});
    return FormatMessage(BuildLoadMessageId(failure), language,
                         {failure.path, ImageFailureMessage(failure.image, language)});
}
