#include "cli/OutputFile.h"

#include "platform/ReplaceFileContents.h"
#include "platform/StandardStreams.h"

#include <cerrno>
#include <cstring>

bool WriteOutputFile(const std::string& path, std::string_view bytes, const CTerminal& terminal,
                     std::string& error) {
    if (path == "-" || path == "/dev/stdout") {
        if (!WriteStandardOutput(bytes)) {
            error = terminal.Phrase(MessageId::FileNotWritten, {path, std::strerror(errno)});
            return false;
        }
        return true;
    }
    if (std::optional<std::string> failure = ReplaceFileContents(path, bytes)) {
        error = std::move(*failure);
        return false;
    }
    return true;
}
