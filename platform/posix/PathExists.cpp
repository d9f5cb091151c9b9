/*
 * Answers questions about a path with stat, which follows symbolic links, so a dangling link
 * counts as absent.
 */
#include "platform/PathExists.h"

#include <sys/stat.h>

bool PathFileExists(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool PathIsFolder(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
