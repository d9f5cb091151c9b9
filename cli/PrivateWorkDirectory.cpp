#include "cli/PrivateWorkDirectory.h"

#include "platform/TemporaryFolder.h"

CPrivateWorkDirectory::CPrivateWorkDirectory() {
    if (std::optional<std::string> folder = CreatePrivateTemporaryFolder())
        m_folder = std::move(*folder);
}

CPrivateWorkDirectory::~CPrivateWorkDirectory() {
    if (!m_folder.empty())
        RemoveFolderAndFiles(m_folder);
}

std::string CPrivateWorkDirectory::WorkFilePath() const {
    // With no folder, a path that cannot be created, so the run reports it.
    return m_folder.empty() ? std::string("/nonexistent/wib.tmp") : m_folder + "/wib.tmp";
}
