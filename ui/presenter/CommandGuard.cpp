#include "ui/presenter/CommandGuard.h"

#include "messages/FileErrorText.h"
#include "messages/MessageCatalog.h"
#include "platform/File.h"
#include "platform/PrintableText.h"
#include "platform/TextCodec.h"
#include "ui/common/Texts.h"

#include <exception>
#include <new>

bool RunCommand(const std::function<void(const std::string&)>& showMessage,
                const std::function<void()>& command, Language language) {
    try {
        command();
        return true;
    } catch (const CFileException& e) {
        const CFileErrorPhrase phrase = DescribeFileError(e);
        showMessage(FormatMessage(phrase.id, language,
                                  {Utf8ToCp932(phrase.path), Utf8ToCp932(phrase.reason)}));
    } catch (const std::bad_alloc&) {
        showMessage(std::string(MessageText(MessageId::OutOfMemory, language)));
    } catch (const std::exception& e) {
        showMessage(std::string(MessageText(MessageId::CommandFailed, language)) + "\r\n" +
                    Utf8ToCp932(e.what()));
    }
    return false;
}

std::string SaveFailedMessage(const std::string& path, Language language) {
    return std::string(MessageText(MessageId::SaveFailed, language)) + "\r\n\"" +
           Utf8ToCp932(PrintableText(path, PrintableForm::Utf8Text)) + "\"";
}
