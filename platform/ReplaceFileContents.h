#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>

// What ReplaceFileContents could not do; the front ends say it in the user's language.
enum class FileWriteError {
    OpenFailed,    // the existing file or device could not be opened for writing
    CreateFailed,  // no new file could be made in the folder (path names the folder)
    WriteFailed,   // writing, flushing or closing failed, or the file may not be written
    ReplaceFailed, // the new file could not take the old one's place
    NotAFile,      // a FIFO or a socket, which would wait for a reader
    OwnerNotKept,  // the new file could not be given the old one's owner and group
    StickyFolder,  // another user's file in a folder where only a file's owner replaces it
};

struct CFileWriteFailure {
    FileWriteError error;
    std::string path;   // the file, or the folder for CreateFailed (UTF-8)
    std::string reason; // the system's words for its error, empty where it gave none
};

using CFileWriteResult = CResult<void, CFileWriteFailure>;

// Makes bytes the whole content of the file at path. A regular file, or a new one, is
// written to a temporary file in the same folder that then replaces it, so a failure
// leaves the old file as it was and nothing behind, even when SIGINT, SIGTERM, SIGHUP or
// SIGQUIT ends the process meanwhile (see InterruptCleanup.h). A link keeps pointing at
// the file it names, which is the one written (a link to nothing gets that file made).
// The replaced file keeps its permission bits, owner and group; where the system does
// not let this process give the new file that owner or group, the file is refused, not
// replaced behind its owner's back, as is an existing file the user may not write.
// Other hard links to the old file keep the old contents: only this name is replaced.
// A device is written directly and never replaced; a FIFO or a socket is refused.
// On Windows the old file's attributes and rights are kept by ReplaceFileW, a read-only
// file is refused, and the path is UTF-8.
CFileWriteResult ReplaceFileContents(const std::string& path, std::string_view bytes);
