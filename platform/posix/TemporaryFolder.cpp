/*
 * Makes a uniquely named folder under TMPDIR, or under /tmp when that is unset or empty, and
 * removes a folder together with the files directly in it.
 */
#include "platform/TemporaryFolder.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>
#include <vector>

std::optional<std::string> CreatePrivateTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base && *base) ? base : "/tmp";
    pattern += "/wib2-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700.
    if (mkdtemp(buffer.data()) == nullptr)
        return std::nullopt;
    return std::string(buffer.data());
}

// Does not descend: a subfolder with something in it stays, and then the closing rmdir fails
// silently too.
void RemoveFolderAndFiles(const std::string& folder) noexcept {
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* item = readdir(dir)) {
            const std::string name = item->d_name;
            if (name != "." && name != "..")
                std::remove((folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}
