#include "definition/DefinitionFile.h"

#include "messages/MessageCatalog.h"
#include "platform/InputLimits.h"

#include <algorithm>

namespace {

// Read a piece at a time, so that a NUL byte early in a large file ends the reading.
constexpr uint64_t READ_PIECE = 64 * 1024;

} // namespace

std::string CDefinitionFailure::Message(Language language) const {
    if (code == DefinitionError::TooLarge)
        return FormatMessage(MessageId::DefinitionTooLarge, language,
                             {std::to_string(MAX_DEFINITION_BYTES)});
    return badLine.Message(language);
}

CResult<CDefinitionFile, CDefinitionFailure> ReadDefinition(CFile& file) {
    CDefinitionFile read;
    file.Seek(0, CFile::begin);
    for (;;) {
        // One byte past the bound tells a text that is too long from one that fits.
        const uint64_t room = MAX_DEFINITION_BYTES + 1 - read.text.size();
        const size_t had = read.text.size();
        read.text.resize(had + static_cast<size_t>(std::min(READ_PIECE, room)));
        const uint64_t got = file.Read(read.text.data() + had, read.text.size() - had);
        read.text.resize(had + static_cast<size_t>(got));
        if (const size_t nul = read.text.find('\0', had); nul != std::string::npos) {
            read.text.resize(nul);
            break;
        }
        if (read.text.size() > MAX_DEFINITION_BYTES)
            return Failure(CDefinitionFailure{DefinitionError::TooLarge, {}});
        if (got == 0)
            break;
    }
    if (CResult<void, CBadLine> parsed = read.definition.Parse(read.text); !parsed)
        return Failure(CDefinitionFailure{DefinitionError::BadLine, parsed.Error()});
    return read;
}
