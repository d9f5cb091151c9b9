#include "messages/FileErrorText.h"

#include "platform/PrintableText.h"

#include <string_view>
#include <system_error>

namespace {

// The operation names the platform's file class gives its failures.
MessageId OperationMessage(std::string_view operation) {
    if (operation == "write")
        return MessageId::FileWriteFailed;
    if (operation == "seek in")
        return MessageId::FileSeekFailed;
    if (operation == "get the length of")
        return MessageId::FileLengthFailed;
    if (operation == "close")
        return MessageId::FileCloseFailed;
    if (operation == "remove")
        return MessageId::FileRemoveFailed;
    return MessageId::FileReadFailed;
}

} // namespace

CFileErrorPhrase DescribeFileError(const CFileException& error) {
    CFileErrorPhrase phrase;
    phrase.path = PrintableText(error.GetPath(), PrintableForm::Utf8Text);
    if (error.ChangedSizeWhileRead()) {
        phrase.id = MessageId::FileChangedSize;
        return phrase;
    }
    phrase.id = OperationMessage(error.GetOperation());
    phrase.reason = std::error_code(error.GetErrorCode(), std::generic_category()).message();
    return phrase;
}
