#pragma once

#include <string>
#include <string_view>

// Writes the bytes as the whole content of the file at path (file-system bytes).
// A regular file, or a new one, is written to a temporary file in the same folder
// that then replaces it, so a failed write leaves the old file as it was; a link
// keeps pointing at the file it names. Anything else (a device, a FIFO) is written
// directly. Returns false when the file could not be created or written.
bool WriteResultFile(const std::string& path, std::string_view bytes);
