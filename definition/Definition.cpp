#include "definition/Definition.h"

#include "definition/TextRules.h"
#include "messages/MessageCatalog.h"

#include <string>

namespace {

// Splits "key = value" at the first "=" (stepping over double-byte characters);
// false when the line has none.
bool SplitKeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    // The split is at the first "=", so "VALUE = A=B" gives the key "VALUE" and the value "A=B".
    // Both are views into line.
    size_t equals = FindCharacter(line, '=');
    if (equals == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    return true;
}

bool IsHeader(std::string_view line) {
    // One character cannot be both brackets, so a header has at least two bytes and cutting them
    // off cannot underflow.
    return !line.empty() && line.front() == '[' && line.back() == ']';
}

CBadLine MakeBadLine(int lineNumber, std::string_view line) {
    return CBadLine{lineNumber, std::string(line)};
}

} // namespace

std::string CBadLine::Message(Language language) const {
    return FormatMessage(MessageId::BadLine, language, {std::to_string(lineNumber), line});
}

CDefinition::CDefinition() {
    // Room for 64 entries up front, not a limit. The entries sit behind unique_ptr, so references
    // to them survive when the vector grows.
    m_entries.reserve(64);
    Reset();
}

CDefinition::~CDefinition() {
    Reset();
}

void CDefinition::Reset() {
    m_endian = 1;
    m_syntax = 1;
    m_format.clear();
    m_formatLines.clear();
    m_lineNumber = 0;
    if (!m_entries.empty())
        ClearEntries();
}

void CDefinition::ClearEntries() {
    m_entries.clear();
    m_entryLines.clear();
}

int CDefinition::GetFormatFileLine(int templateLine) const {
    if (templateLine < 1 || static_cast<size_t>(templateLine) > m_formatLines.size())
        return 0;
    return m_formatLines[static_cast<size_t>(templateLine) - 1];
}

bool CDefinition::AddEntry() {
    if (m_entries.size() >= static_cast<size_t>(MAX_ENTRIES))
        return false;
    m_entries.push_back(std::make_unique<CValueEntry>());
    m_entryLines.push_back(m_lineNumber);
    return true;
}

bool CDefinition::CopyEntries(CValueEntry* array, int capacity) const {
    const int count = GetEntryCount();
    // Tested before the loop, so a short array is left untouched; in a longer one the elements
    // past count keep their contents.
    if (capacity < count)
        return false;
    for (int i = 0; i < count; ++i)
        array[i].CopyDefinitionFields(*m_entries[i]);
    return true;
}

CResult<void, CBadLine> CDefinition::Parse(std::string_view text) {
    m_state = BETWEEN_SECTIONS;
    m_lineNumber = 0;
    size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);

    // Lines end at CR, and the byte after a CR is taken for its LF. A text written
    // with LF line ends only (no CR at all) is split at LF instead.
    char lineEnd = '\r';
    size_t skipAfterEnd = 2;
    if (text.find('\r') == std::string_view::npos && text.find('\n') != std::string_view::npos) {
        lineEnd = '\n';
        skipAfterEnd = 1;
    }

    int lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(lineEnd, pos);
        bool last = end == std::string_view::npos;
        std::string_view line = text.substr(pos, last ? std::string_view::npos : end - pos);
        ++lineNumber;
        if (line.size() > MAX_LINE_LENGTH)
            return Failure(MakeBadLine(lineNumber, line.substr(0, MAX_LINE_LENGTH)));
        if (!ParseLine(line))
            return Failure(MakeBadLine(lineNumber, line));
        if (last)
            break;
        pos = end + skipAfterEnd;
    }
    return {};
}

bool CDefinition::ParseLine(std::string_view line) {
    ++m_lineNumber;
    if (m_state == IN_FORMAT) {
        // A ";" starts a comment unless it is the first byte or follows a backslash.
        size_t from = 1;
        for (;;) {
            size_t semicolon = FindCharacter(line, ';', from);
            if (semicolon == std::string_view::npos)
                break;
            if (line[semicolon - 1] != '\\') {
                line = line.substr(0, semicolon);
                break;
            }
            from = semicolon + 1;
        }
    } else {
        size_t semicolon = FindCharacter(line, ';');
        if (semicolon != std::string_view::npos)
            line = line.substr(0, semicolon);
        line = Trim(line);
        if (IsHeader(line))
            m_state = BETWEEN_SECTIONS;
    }

    switch (m_state) {
    case BETWEEN_SECTIONS:
        return ParseSectionHeader(line);
    case IN_SETTING:
        return ParseSettingLine(line);
    case IN_ENTRY:
        return ParseEntryLine(line);
    case IN_FORMAT:
        if (line == ".") {
            m_state = BETWEEN_SECTIONS;
        } else {
            m_format.append(line);
            m_format.append("\r\n");
            m_formatLines.push_back(m_lineNumber);
        }
        return true;
    }
    return false;
}

bool CDefinition::ParseSectionHeader(std::string_view line) {
    if (line.empty())
        return true;
    // Outside a section, only headers and lines left empty by trimming and comment cutting are
    // accepted.
    if (!IsHeader(line))
        return false;
    std::string_view name = line.substr(1, line.size() - 2);
    // The two reserved names match in any case, so no entry can bear them. The name is not
    // trimmed: "[ SETTING ]" starts an entry.
    if (EqualsIgnoreCase(name, "SETTING")) {
        m_state = IN_SETTING;
        return true;
    }
    if (EqualsIgnoreCase(name, "FORMAT")) {
        m_state = IN_FORMAT;
        return true;
    }
    // Refused before AddEntry, so no nameless entry is left behind.
    if (name.size() > MAX_NAME_LENGTH)
        return false;
    m_state = IN_ENTRY;
    if (!AddEntry())
        return false;
    m_entries.back()->SetProperty(EntryProperty::NAME, name);
    return true;
}

bool CDefinition::ParseSettingLine(std::string_view line) {
    if (line.empty())
        return true;
    std::string_view key, value;
    if (!SplitKeyValue(line, key, value))
        return false;
    // The syntax is the whole file's: it cannot change once an entry has been read.
    if (EqualsIgnoreCase(key, "SYNTAX")) {
        if (!m_entries.empty() || (value != "1" && value != "2"))
            return false;
        m_syntax = value == "2" ? 2 : 1;
        return true;
    }
    if (!EqualsIgnoreCase(key, "ENDIAN"))
        return false;
    if (EqualsIgnoreCase(value, "LITTLE")) {
        m_endian = 1;
    } else if (EqualsIgnoreCase(value, "BIG")) {
        m_endian = 0;
    } else {
        return false;
    }
    return true;
}

bool CDefinition::ParseEntryLine(std::string_view line) {
    if (line.empty())
        return true;
    std::string_view key, value;
    if (!SplitKeyValue(line, key, value))
        return false;
    static constexpr struct {
        std::string_view key;
        EntryProperty id;
    } KEYS[] = {
        {"TYPE", EntryProperty::TYPE},     {"VALUE", EntryProperty::VALUE},
        {"START", EntryProperty::START},   {"FORWARD", EntryProperty::FORWARD},
        {"LENGTH", EntryProperty::LENGTH},
    };
    for (const auto& known : KEYS) {
        if (EqualsIgnoreCase(key, known.key))
            return m_entries.back()->SetProperty(known.id, value);
    }
    if (m_syntax < 2)
        return false;
    static constexpr struct {
        std::string_view key;
        EntryProperty id;
    } SECOND_SYNTAX_KEYS[] = {
        {"MASK", EntryProperty::MASK},
        {"SECTION", EntryProperty::SECTION},
        {"FALLBACK", EntryProperty::FALLBACK},
        {"EXPECT", EntryProperty::EXPECT},
    };
    for (const auto& known : SECOND_SYNTAX_KEYS) {
        if (EqualsIgnoreCase(key, known.key))
            return m_entries.back()->SetProperty(known.id, value);
    }
    return false;
}
