#pragma once

#include <optional>
#include <string>

// Private temporary folders (see CreatePrivateTemporaryFolder) that do not outlive an
// interrupted run: when SIGINT or SIGTERM ends the process (on Windows Ctrl+C,
// Ctrl+Break or the console closing), the folders still registered are removed with
// the files in them, and the process then ends as the signal would have ended it.
//
// On Linux the signals are taken by a thread of their own, so the clean-up runs as
// ordinary code: the first call must come from the main thread before it starts any
// other thread (they inherit its blocked signals). A signal the process ignores stays
// ignored.

// A new private temporary folder, registered for removal on an interrupt. Empty when
// none could be made.
std::optional<std::string> CreateFolderRemovedOnInterrupt();

// Removes the folder and the files in it now, and forgets it.
void RemoveFolderRemovedOnInterrupt(const std::string& folder) noexcept;
