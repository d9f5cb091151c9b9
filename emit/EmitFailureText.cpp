#include "emit/EmitFailureText.h"

#include "messages/MessageCatalog.h"
#include "platform/TextCodec.h"

std::string EmitFailureText(const CEmitFailure& failure, Language language) {
    const std::string_view format = EmitLanguageName(failure.format);
    switch (failure.error) {
    case EmitError::NotAnIdentifier:
        return FormatMessage(MessageId::EmitNotAnIdentifier, language, {format, failure.name});
    case EmitError::NamesClash:
        return FormatMessage(MessageId::EmitNamesClash, language,
                             {format, failure.identifier, failure.name, failure.other});
    case EmitError::NamespaceNotIdentifier:
        // Taken from a file name or the command line: UTF-8.
        return FormatMessage(MessageId::EmitNamespaceNotIdentifier, language,
                             {Utf8ToCp932(failure.name), format});
    case EmitError::ValueTooLarge:
        return FormatMessage(MessageId::EmitValueTooLarge, language, {failure.name});
    }
    return {};
}
