#include "definition/DefinitionFile.h"

#include "definition/TextRules.h"
#include "messages/MessageCatalog.h"
#include "platform/InputLimits.h"
#include "platform/Utf8Sequence.h"

#include <algorithm>

namespace {

// Read a piece at a time, so that a NUL byte early in a large file ends the reading.
constexpr uint64_t READ_PIECE = 64 * 1024;

bool IsCp932Trail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

bool IsWellFormedUtf8(std::string_view line) {
    for (size_t i = 0; i < line.size();) {
        if (static_cast<unsigned char>(line[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(line.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool IsWellFormedCp932(std::string_view line) {
    for (size_t i = 0; i < line.size();) {
        const unsigned char b = static_cast<unsigned char>(line[i]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) { // ASCII, half-width katakana
            ++i;
        } else if (IsLeadByte(line[i]) && i + 1 < line.size() &&
                   IsCp932Trail(static_cast<unsigned char>(line[i + 1]))) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// Whether a line with bytes past ASCII is not code page 932 text.
bool IsNotCp932(std::string_view line) {
    const bool wide = std::any_of(line.begin(), line.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return wide && (IsWellFormedUtf8(line) || !IsWellFormedCp932(line));
}

} // namespace

int FirstLineNotCp932(std::string_view text) {
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    // Split as CDefinition::Parse splits: at CR (and the byte after it), or at LF in a
    // text without any CR.
    const bool lfOnly =
        text.find('\r') == std::string_view::npos && text.find('\n') != std::string_view::npos;
    const char lineEnd = lfOnly ? '\n' : '\r';
    const size_t skip = lfOnly ? 1 : 2;
    int lineNumber = 0;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = std::min(text.find(lineEnd, pos), text.size());
        ++lineNumber;
        if (IsNotCp932(text.substr(pos, end - pos)))
            return lineNumber;
        if (end == text.size())
            break;
        pos = end + skip;
    }
    return 0;
}

std::string CDefinitionFailure::Message(Language language) const {
    if (code == DefinitionError::TooLarge)
        return FormatMessage(MessageId::DefinitionTooLarge, language,
                             {std::to_string(MAX_DEFINITION_BYTES)});
    return badLine.Message(language);
}

CResult<CDefinitionFile, CDefinitionFailure> ReadDefinition(CFile& file) {
    CDefinitionFile read;
    file.Seek(0, CFile::begin);
    // A small file is read whole in one piece, one byte more than its length so that the
    // end shows, and its string grown once; a file that says it is empty (some special
    // files do) or large is read a piece at a time.
    const uint64_t length = file.GetLength();
    uint64_t piece = length > 0 && length < READ_PIECE ? length + 1 : READ_PIECE;
    for (;;) {
        // One byte past the bound tells a text that is too long from one that fits.
        const uint64_t room = MAX_DEFINITION_BYTES + 1 - read.text.size();
        const size_t had = read.text.size();
        const uint64_t asked = std::min(piece, room);
        read.text.resize(had + static_cast<size_t>(asked));
        const uint64_t got = file.Read(read.text.data() + had, asked);
        read.text.resize(had + static_cast<size_t>(got));
        if (const size_t nul = read.text.find('\0', had); nul != std::string::npos) {
            read.text.resize(nul);
            break;
        }
        if (read.text.size() > MAX_DEFINITION_BYTES)
            return Failure(CDefinitionFailure{DefinitionError::TooLarge, {}});
        // Read fills what it is asked for unless the file ends first.
        if (got < asked)
            break;
        piece = READ_PIECE;
    }
    read.notCp932Line = FirstLineNotCp932(read.text);
    if (CResult<void, CBadLine> parsed = read.definition.Parse(read.text); !parsed)
        return Failure(
            CDefinitionFailure{DefinitionError::BadLine, parsed.Error(), read.notCp932Line});
    return read;
}
