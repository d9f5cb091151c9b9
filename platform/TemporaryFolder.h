#pragma once

#include <optional>
#include <string>

// A new folder of a unique name, for one user only, inside the system's folder for
// temporary files ($TMPDIR or /tmp on Linux, GetTempPathW on Windows). Its path, or
// empty when none could be made.
std::optional<std::string> CreatePrivateTemporaryFolder();

// Removes the files directly inside the folder, then the folder. For clean-up paths:
// nothing is reported.
void RemoveFolderAndFiles(const std::string& folder) noexcept;
