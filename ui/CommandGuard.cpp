#include "ui/CommandGuard.h"

#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "ui/Resources.h"

#include <exception>
#include <new>
#include <string>

bool RunCommand(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const CFileException& e) {
        AfxMessageBox(std::string(MSG_FILE_ERROR) + "\r\n" + Utf8ToCp932(e.what()));
    } catch (const std::bad_alloc&) {
        AfxMessageBox(MSG_OUT_OF_MEMORY);
    } catch (const std::exception& e) {
        AfxMessageBox(std::string(MSG_COMMAND_FAILED) + "\r\n" + Utf8ToCp932(e.what()));
    }
    return false;
}
