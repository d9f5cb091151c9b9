#include "signature/RepairRunText.h"

#include "engine/ImageFailureText.h"
#include "messages/MessageCatalog.h"
#include "platform/PathExists.h"
#include "signature/BuildLoadText.h"

std::string RepairRunFailureMessage(const CRepairRunFailure& failure, Language language) {
    switch (failure.error) {
    case RepairRunError::FileNotFound:
        return FormatMessage(PathFileExists(failure.path) ? MessageId::TargetNotOpenedNamed
                                                          : MessageId::TargetNotFoundNamed,
                             language, {failure.path});
    case RepairRunError::OldSearchFailed:
        return FormatMessage(MessageId::RepairOldBuildFails, language, {failure.path}) + "\r\n" +
               OutcomeMessage(failure.search, language);
    case RepairRunError::BuildNotLoaded:
        if (failure.load.error == BuildLoadError::NotOpened)
            return FormatMessage(PathFileExists(failure.load.path) ? MessageId::TargetNotOpenedNamed
                                                                   : MessageId::TargetNotFoundNamed,
                                 language, {failure.load.path});
        return FormatMessage(
            MessageId::FileAndReason, language,
            {failure.load.path, ImageFailureMessage(failure.load.image, language)});
    case RepairRunError::NotAnImage:
        return FormatMessage(MessageId::RepairUnlikeBuild, language,
                             {failure.path, NotAnImageMessage(failure.buildSize, language)});
    case RepairRunError::DifferentMachines:
        return FormatMessage(MessageId::RepairDifferentMachines, language);
    case RepairRunError::NoValueLine:
        return FormatMessage(MessageId::RepairNoValueLine, language, {failure.detail});
    case RepairRunError::StagingFailed:
        return FormatMessage(MessageId::WorkFileNotCreated, language, {failure.path});
    case RepairRunError::Cancelled:
        break;
    }
    return FormatMessage(MessageId::Cancelled, language);
}

std::string RepairMethodText(RepairMethod method, Language language) {
    switch (method) {
    case RepairMethod::None:
        break;
    case RepairMethod::Unchanged:
        return FormatMessage(MessageId::MethodUnchanged, language);
    case RepairMethod::Shortened:
        return FormatMessage(MessageId::MethodShortened, language);
    case RepairMethod::Shifted:
        return FormatMessage(MessageId::MethodShifted, language);
    case RepairMethod::Wildcarded:
        return FormatMessage(MessageId::MethodWildcarded, language);
    case RepairMethod::DataAnchor:
        return FormatMessage(MessageId::MethodDataAnchor, language);
    case RepairMethod::CallTarget:
        return FormatMessage(MessageId::MethodCallTarget, language);
    case RepairMethod::Alignment:
        return FormatMessage(MessageId::MethodAlignment, language);
    }
    return std::string();
}
