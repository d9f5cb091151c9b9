/*
 * Gives the fuzz harnesses a scratch folder and small file helpers. The folder is created on the
 * first request, shared by later ones, and deleted with its contents during normal process exit.
 */
#include "FuzzSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

class CScratchFolder {
public:
    CScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/wib2-fuzz-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated buffer.
        name.push_back('\0');
        FUZZ_CHECK(mkdtemp(name.data()) != nullptr);
        m_path = name.data();
    }
    ~CScratchFolder() {
        // With an error_code, a failed removal is not thrown out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

const std::string& FuzzScratchFolder() {
    static CScratchFolder folder;
    return folder.Path();
}

bool FolderIsEmpty(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    FUZZ_CHECK(dir != nullptr);
    bool empty = true;
    while (dirent* item = readdir(dir)) {
        const std::string_view name = item->d_name;
        if (name != "." && name != "..")
            empty = false;
    }
    closedir(dir);
    return empty;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    while (!bytes.empty()) {
        // write may accept fewer bytes than asked, so the loop drops what was written and
        // continues with the rest.
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        FUZZ_CHECK(n > 0);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    FUZZ_CHECK(close(fd) == 0);
}
