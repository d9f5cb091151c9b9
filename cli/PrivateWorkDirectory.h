#pragma once

#include "messages/MessageId.h"
#include "platform/Result.h"

#include <cstddef>
#include <string>

// A private folder for the work files of one run, so that parallel runs and runs in
// read-only folders never meet. Removed with everything in it when destroyed, and
// when SIGINT or SIGTERM ends the run (see InterruptCleanup).
class CPrivateWorkDirectory {
public:
    // A new folder, or the reason none could be made.
    static CResult<CPrivateWorkDirectory, MessageId> Create();

    CPrivateWorkDirectory(CPrivateWorkDirectory&& other) noexcept;
    CPrivateWorkDirectory& operator=(CPrivateWorkDirectory&&) = delete;
    CPrivateWorkDirectory(const CPrivateWorkDirectory&) = delete;
    CPrivateWorkDirectory& operator=(const CPrivateWorkDirectory&) = delete;
    ~CPrivateWorkDirectory();

    // The work file of one search; searches that run at once take different slots.
    std::string WorkFilePath(size_t slot = 0) const;
    // A file of that name in the folder (a file name, no folders in it).
    std::string FilePath(const std::string& name) const { return m_folder + "/" + name; }

private:
    explicit CPrivateWorkDirectory(std::string folder) : m_folder(std::move(folder)) {}

    std::string m_folder; // empty once moved from
};
