#include "ui/CommandGuard.h"

#include "platform/File.h"
#include "platform/TextCodec.h"
#include "ui/MessageBoxes.h"
#include "ui/Resources.h"

#include <exception>
#include <new>
#include <string>

bool RunCommand(QWidget* parent, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const CFileException& e) {
        ShowMessage(parent, std::string(MSG_FILE_ERROR) + "\r\n" + Utf8ToCp932(e.what()));
    } catch (const std::bad_alloc&) {
        ShowMessage(parent, MSG_OUT_OF_MEMORY);
    } catch (const std::exception& e) {
        ShowMessage(parent, std::string(MSG_COMMAND_FAILED) + "\r\n" + Utf8ToCp932(e.what()));
    }
    return false;
}
