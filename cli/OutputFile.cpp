#include "cli/OutputFile.h"

#include "platform/PrintableText.h"
#include "platform/StandardStreams.h"

#include <cerrno>
#include <cstring>

CFileWriteResult WriteOutputFile(const std::string& path, std::string_view bytes) {
    if (path == "-" || path == "/dev/stdout") {
        if (!WriteStandardOutput(bytes))
            return Failure(
                CFileWriteFailure{FileWriteError::WriteFailed, path, std::strerror(errno)});
        return {};
    }
    return ReplaceFileContents(path, bytes);
}

std::string FileWriteFailureText(const CFileWriteFailure& failure, const CTerminal& terminal) {
    auto message = [&] {
        switch (failure.error) {
        case FileWriteError::OpenFailed:
            return MessageId::FileNotOpened;
        case FileWriteError::CreateFailed:
            return MessageId::FileNotCreatedIn;
        case FileWriteError::WriteFailed:
            return MessageId::FileNotWritten;
        case FileWriteError::ReplaceFailed:
            return MessageId::FileNotReplaced;
        case FileWriteError::NotAFile:
            return MessageId::OutputNotAFile;
        case FileWriteError::OwnerNotKept:
            return MessageId::OwnerNotKept;
        case FileWriteError::StickyFolder:
            return MessageId::StickyFolder;
        }
        return MessageId::FileNotWritten;
    };
    return terminal.Phrase(message(),
                           {PrintableText(failure.path, PrintableForm::Utf8Text), failure.reason});
}
