#include "ui/presenter/CommandGuard.h"

#include "messages/MessageCatalog.h"
#include "platform/File.h"
#include "platform/TextCodec.h"
#include "ui/Texts.h"

#include <exception>
#include <new>

bool RunCommand(const std::function<void(const std::string&)>& showMessage,
                const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const CFileException& e) {
        showMessage(std::string(MessageText(MessageId::FileError, UserLanguage())) + "\r\n" +
                    Utf8ToCp932(e.what()));
    } catch (const std::bad_alloc&) {
        showMessage(std::string(MessageText(MessageId::OutOfMemory, UserLanguage())));
    } catch (const std::exception& e) {
        showMessage(std::string(MessageText(MessageId::CommandFailed, UserLanguage())) + "\r\n" +
                    Utf8ToCp932(e.what()));
    }
    return false;
}
