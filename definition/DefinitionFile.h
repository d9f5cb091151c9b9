#pragma once

#include "definition/Definition.h"
#include "messages/Language.h"
#include "platform/File.h"
#include "platform/Result.h"

#include <cstdint>
#include <string>

// Why a definition file was not read.
enum class DefinitionError {
    TooLarge, // its text is longer than MAX_DEFINITION_BYTES
    BadLine,  // the reader refused a line
};

struct CDefinitionFailure {
    DefinitionError code = DefinitionError::BadLine;
    CBadLine badLine; // for BadLine

    // The message that reports it, CP932.
    std::string Message(Language language) const;
};

// A definition file as read: its text (up to the first NUL byte, where the text ends)
// and the definition parsed from it, which knows each entry's line.
struct CDefinitionFile {
    std::string text;
    CDefinition definition;
};

// The one reader of definition files, for the search and every command built on it.
// Reads the open file from its start up to its first NUL byte, never more than
// MAX_DEFINITION_BYTES of text, and parses it. Platform read failures raise
// CFileException.
CResult<CDefinitionFile, CDefinitionFailure> ReadDefinition(CFile& file);
