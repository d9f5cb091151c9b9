#include "engine/SearchError.h"

#include "messages/MessageCatalog.h"

std::optional<MessageId> SearchErrorMessageId(SearchError code) {
    switch (code) {
    case SearchError::NoError:
        break;
    case SearchError::ReferenceLoop:
        return MessageId::ReferenceLoop;
    case SearchError::ValueNotComputable:
        return MessageId::ValueNotComputable;
    case SearchError::BadFormat:
        return MessageId::BadFormat;
    case SearchError::BadPattern:
        return MessageId::BadPattern;
    case SearchError::PatternNotFound:
        return MessageId::PatternNotFound;
    case SearchError::OutOfFile:
        return MessageId::OutOfFile;
    case SearchError::UnreadableMemory:
        return MessageId::UnreadableMemory;
    case SearchError::WorkFileNotCreated:
        return MessageId::WorkFileNotCreated;
    case SearchError::NameNotFound:
        return MessageId::NameNotFound;
    case SearchError::Cancelled:
        return MessageId::Cancelled;
    case SearchError::SectionNotFound:
        return MessageId::SectionNotFound;
    case SearchError::UnknownFunction:
        return MessageId::UnknownFunction;
    case SearchError::FunctionArguments:
        return MessageId::FunctionArguments;
    case SearchError::FunctionOutsideFile:
        return MessageId::FunctionOutsideFile;
    case SearchError::FunctionNoAddress:
        return MessageId::FunctionNoAddress;
    }
    return std::nullopt;
}

std::string_view SearchErrorMessage(SearchError code, Language language) {
    const std::optional<MessageId> id = SearchErrorMessageId(code);
    return id ? MessageText(*id, language) : std::string_view();
}

MessageId ExpressionReasonMessage(ExprError error) {
    switch (error) {
    case ExprError::Unbalanced:
        return MessageId::ExpressionUnbalanced;
    case ExprError::DivisionByZero:
        return MessageId::ExpressionDivisionByZero;
    default:
        return MessageId::ExpressionMalformed;
    }
}
