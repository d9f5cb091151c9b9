#include "platform/PathExists.h"

#include "platform/win32/Unicode.h"

#include <windows.h>

bool PathFileExists(const std::string& path) {
    return !path.empty() &&
           GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool PathIsFolder(const std::string& path) {
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
