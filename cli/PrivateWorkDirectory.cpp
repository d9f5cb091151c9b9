#include "cli/PrivateWorkDirectory.h"

#include "platform/InterruptCleanup.h"

#include <utility>

CResult<CPrivateWorkDirectory, MessageId> CPrivateWorkDirectory::Create() {
    std::optional<std::string> folder = CreateFolderRemovedOnInterrupt();
    if (!folder)
        return Failure(MessageId::WorkFolderNotMade);
    return CPrivateWorkDirectory(std::move(*folder));
}

// The source's name is emptied, so its destructor leaves the folder to the new owner.
CPrivateWorkDirectory::CPrivateWorkDirectory(CPrivateWorkDirectory&& other) noexcept
    : m_folder(std::exchange(other.m_folder, std::string())) {}

CPrivateWorkDirectory::~CPrivateWorkDirectory() {
    if (!m_folder.empty())
        RemoveFolderRemovedOnInterrupt(m_folder);
}

// Slot 0 gives "/wib.tmp", slot 2 gives "/wib-2.tmp".
std::string CPrivateWorkDirectory::WorkFilePath(size_t slot) const {
    return m_folder +
           (slot == 0 ? std::string("/wib.tmp") : "/wib-" + std::to_string(slot) + ".tmp");
}
