#pragma once

#include <optional>
#include <string>
#include <string_view>

// Makes bytes the whole content of the file at path. A regular file, or a new one, is
// written to a temporary file in the same folder that then replaces it, so a failure
// leaves the old file as it was and nothing behind; a link keeps pointing at the file
// it names, which is the one replaced, with its permission bits. An existing file the
// user may not write is refused, not replaced behind their back. Anything else (a
// device, a FIFO) is written directly and never replaced.
// Empty on success; else one line saying what failed, in the system's words (UTF-8).
std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view bytes);
