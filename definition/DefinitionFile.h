#pragma once

#include "definition/Definition.h"
#include "messages/Language.h"
#include "platform/File.h"
#include "platform/Result.h"

#include <cstdint>
#include <string>
#include <string_view>

// Why a definition file was not read.
enum class DefinitionError {
    TooLarge, // its text is longer than MAX_DEFINITION_BYTES
    BadLine,  // the reader refused a line
};

struct CDefinitionFailure {
    DefinitionError code = DefinitionError::BadLine;
    CBadLine badLine;     // for BadLine
    int notCp932Line = 0; // for BadLine: as CDefinitionFile's

    // The message that reports it, CP932.
    std::string Message(Language language) const;
};

// A definition file as read: its text (up to the first NUL byte, where the text ends)
// and the definition parsed from it, which knows each entry's line.
struct CDefinitionFile {
    std::string text;
    CDefinition definition;
    // The first line (from 1) that is not code page 932 text, as an editor that saves
    // UTF-8 writes it; 0 when every line is (FirstLineNotCp932).
    int notCp932Line = 0;
};

// The first line of a definition's text, split as the reader splits it, that holds bytes
// past ASCII which are not well-formed code page 932, or which are all well-formed UTF-8
// (a line of CP932 text almost never is); 0 for none.
int FirstLineNotCp932(std::string_view text);

// The one reader of definition files, for the search and every command built on it.
// Reads the open file from its start up to its first NUL byte, never more than
// MAX_DEFINITION_BYTES of text, and parses it. Platform read failures raise
// CFileException.
CResult<CDefinitionFile, CDefinitionFailure> ReadDefinition(CFile& file);
