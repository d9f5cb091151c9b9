#include "cli/PrivateWorkDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

CPrivateWorkDirectory::CPrivateWorkDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base && *base) ? base : "/tmp";
    pattern += "/wib2-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr)
        m_folder = buffer.data();
}

CPrivateWorkDirectory::~CPrivateWorkDirectory() {
    if (m_folder.empty())
        return;
    if (DIR* dir = opendir(m_folder.c_str())) {
        while (dirent* item = readdir(dir)) {
            std::string name = item->d_name;
            if (name != "." && name != "..")
                std::remove((m_folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(m_folder.c_str());
}

std::string CPrivateWorkDirectory::WorkFilePath() const {
    // With no folder, a path that cannot be created, so the run reports it.
    return m_folder.empty() ? std::string("/nonexistent/wib.tmp") : m_folder + "/wib.tmp";
}
