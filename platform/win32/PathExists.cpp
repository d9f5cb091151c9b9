/*
 * Asks for the attributes of a path, so folders count as well as files.
 */
#include "platform/PathExists.h"

#include "platform/win32/Unicode.h"

#include <windows.h>

bool PathFileExists(const std::string& path) {
    return !path.empty() &&
           GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
