#include "signature/BuildLoadText.h"

#include "engine/ImageFailureText.h"
#include "messages/MessageCatalog.h"

std::string BuildLoadMessage(const CBuildLoadFailure& failure, Language language) {
    if (failure.error != BuildLoadError::BadImage)
        return FormatMessage(failure.error == BuildLoadError::NotOpened
                                 ? MessageId::TargetNotOpenedNamed
                                 : MessageId::TargetNotFoundNamed,
                             language, {failure.path});
    return FormatMessage(MessageId::FileAndReason, language,
                         {failure.path, ImageFailureMessage(failure.image, language)});
}
