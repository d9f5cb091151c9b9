#pragma once

#include "messages/MessageId.h"
#include "platform/File.h"

#include <string>

// A file operation that failed, for a message of the catalog: the operation's message
// ("cannot read "%s": %s"; a file that changed size while it was read says so) and its
// details, the file (printable) and the system's reason, in UTF-8.
struct CFileErrorPhrase {
    MessageId id = MessageId::FileReadFailed;
    std::string path;
    std::string reason;
};

CFileErrorPhrase DescribeFileError(const CFileException& error);
