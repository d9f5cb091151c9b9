#pragma once

#include <string>

// A private folder for the work file of one run, so that parallel runs and runs in
// read-only folders never meet. Removed with everything in it when destroyed.
class CPrivateWorkDirectory {
public:
    CPrivateWorkDirectory();
    ~CPrivateWorkDirectory();
    CPrivateWorkDirectory(const CPrivateWorkDirectory&) = delete;
    CPrivateWorkDirectory& operator=(const CPrivateWorkDirectory&) = delete;

    // False when no folder could be made; the work file then cannot be created.
    bool IsReady() const { return !m_folder.empty(); }
    std::string WorkFilePath() const;

private:
    std::string m_folder;
};
