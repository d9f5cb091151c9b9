#include "FuzzSupport.h"

#include "tests/support/UniqueFolder.h"

#include <filesystem>
#include <fstream>

namespace {

class CScratchFolder {
public:
    CScratchFolder() : m_path(CreateUniqueFolder("wib2-fuzz-").string()) {
        FUZZ_CHECK(!m_path.empty());
    }
    ~CScratchFolder() {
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
    std::error_code error;
    std::filesystem::directory_iterator items(folder, error);
    FUZZ_CHECK(!error);
    return items == std::filesystem::directory_iterator();
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    FUZZ_CHECK(out.good());
}
