#include "signature/RepairRunText.h"

#include "engine/ImageFailureText.h"
#include "messages/MessageCatalog.h"
#include "signature/BuildLoadText.h"

MessageId RepairFileMessage(const CRepairRunFailure& failure) {
    const bool opened = failure.error == RepairRunError::FileNotOpened;
    if (failure.definition)
        return opened ? MessageId::DefinitionNotOpenedNamed : MessageId::DefinitionNotFoundNamed;
    return opened ? MessageId::TargetNotOpenedNamed : MessageId::TargetNotFoundNamed;
}

std::string RepairRunFailureMessage(const CRepairRunFailure& failure, Language language) {
    switch (failure.error) {
    case RepairRunError::FileNotFound:
    case RepairRunError::FileNotOpened:
        return FormatMessage(RepairFileMessage(failure), language, {failure.path});
    case RepairRunError::OldSearchFailed:
        return FormatMessage(MessageId::RepairOldBuildFails, language, {failure.path}) + "\r\n" +
               OutcomeMessage(failure.search, language);
    case RepairRunError::BuildNotLoaded:
        return BuildLoadMessage(failure.load, language);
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
