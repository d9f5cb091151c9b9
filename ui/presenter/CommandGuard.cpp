#include "ui/presenter/CommandGuard.h"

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
        showMessage(std::string(MSG_FILE_ERROR) + "\r\n" + Utf8ToCp932(e.what()));
    } catch (const std::bad_alloc&) {
        showMessage(MSG_OUT_OF_MEMORY);
    } catch (const std::exception& e) {
        showMessage(std::string(MSG_COMMAND_FAILED) + "\r\n" + Utf8ToCp932(e.what()));
    }
    return false;
}
