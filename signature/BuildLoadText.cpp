#include "signature/BuildLoadText.h"

#include "engine/ImageFailureText.h"
#include "messages/MessageCatalog.h"
#include "platform/PathExists.h"

std::string BuildLoadMessage(const CBuildLoadFailure& failure, Language language) {
    if (failure.error == BuildLoadError::NotOpened)
        return FormatMessage(PathFileExists(failure.path) ? MessageId::TargetNotOpenedNamed
                                                          : MessageId::TargetNotFoundNamed,
                             language, {failure.path});
    return FormatMessage(MessageId::FileAndReason, language,
                         {failure.path, ImageFailureMessage(failure.image, language)});
}
