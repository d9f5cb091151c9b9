#pragma once

// The messages of the system, one identifier each; MessageCatalog holds their texts.
enum class MessageId : int {
    ReferenceLoop,
    ValueNotComputable,
    BadFormat,
    BadPattern,
    PatternNotFound,
    OutOfFile,
    WorkFileNotCreated,
    NameNotFound,
    FormatLine,
    FormatLineName,
    BadLine,
    DefinitionNotFound,
    TargetNotFound,
    DefinitionNotOpened,
    TargetNotOpened,
    Cancelled,
    SaveFailed,
    FileError,
    OutOfMemory,
    CommandFailed,
    CancelButton,
};
