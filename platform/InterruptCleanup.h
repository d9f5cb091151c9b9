#pragma once

#include <functional>
#include <optional>
#include <string>

// Private temporary folders (see CreatePrivateTemporaryFolder) and files being written
// that do not outlive an interrupted run: when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends
// the process (on Windows Ctrl+C, Ctrl+Break or the console closing), the folders still
// registered are removed with the files in them, the files still registered are removed,
// and the process then ends as the signal would have ended it.
//
// It starts with StartInterruptCleanup or the first CreateFolderRemovedOnInterrupt, from
// any thread; until then nothing is removed on an interrupt. On Linux it installs signal
// handlers; once the first file or folder is registered, a thread of its own takes the
// signals, so that the clean-up runs as ordinary code. Until then an interrupt ends the
// process at once, as without the clean-up. A signal the process ignores stays ignored.

// Starts the clean-up now (a program that may register files calls it first thing).
void StartInterruptCleanup();

// A new private temporary folder, registered for removal on an interrupt. Empty when
// none could be made. Starts the clean-up if it has not started.
std::optional<std::string> CreateFolderRemovedOnInterrupt();

// Removes the folder and the files in it now, and forgets it.
void RemoveFolderRemovedOnInterrupt(const std::string& folder) noexcept;

// A file that an interrupt removes until it is released: make creates it and returns
// its path (or nothing, having made none), while no interrupt is handled, so that an
// interrupt finds the file either not yet made or registered.
std::optional<std::string>
MakeFileRemovedOnInterrupt(const std::function<std::optional<std::string>()>& make);

// Runs finish (which renames the file away or removes it), again while no interrupt is
// handled, and forgets the file.
void ReleaseFileRemovedOnInterrupt(const std::string& path, const std::function<void()>& finish);
