#include "ui/presenter/PrivateProfile.h"

#include "platform/File.h"
#include "platform/InputLimits.h"
#include "platform/PathExists.h"
#include "platform/ReplaceFileContents.h"

#include <cstdint>
#include <string_view>

namespace {

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Lead bytes of CP932 double-byte characters: their trail byte may look like
// ASCII ("]", letters) and must not be taken for it.
bool IsLeadByte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Position of the single-byte character c, skipping double-byte characters.
size_t FindCharacter(std::string_view text, char c) {
    for (size_t i = 0; i < text.size(); i += IsLeadByte(text[i]) ? 2 : 1)
        if (text[i] == c)
            return i;
    return std::string_view::npos;
}

char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsLeadByte(a[i])) {
            if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1]))
                return false;
            ++i;
        } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

struct ProfileLine {
    enum Kind { Other, Section, Key } kind = Other;
    size_t begin = 0; // first byte of the line
    size_t end = 0;   // end of its text, before the line end
    size_t next = 0;  // start of the next line
    std::string_view name;
    size_t valueBegin = 0; // first byte after "=" of a key line
};

ProfileLine ParseLine(std::string_view content, size_t begin) {
    ProfileLine line;
    line.begin = begin;
    size_t newline = content.find('\n', begin);
    line.next = newline == std::string_view::npos ? content.size() : newline + 1;
    line.end = newline == std::string_view::npos ? content.size() : newline;
    if (line.end > begin && content[line.end - 1] == '\r')
        --line.end;

    std::string_view text = Trim(content.substr(begin, line.end - begin));
    if (text.empty() || text.front() == ';')
        return line;
    if (text.front() == '[') {
        size_t close = FindCharacter(text.substr(1), ']');
        if (close != std::string_view::npos) {
            line.kind = ProfileLine::Section;
            line.name = Trim(text.substr(1, close));
        }
        return line;
    }
    size_t equals = text.find('=');
    if (equals != std::string_view::npos) {
        line.kind = ProfileLine::Key;
        line.name = Trim(text.substr(0, equals));
        line.valueBegin = static_cast<size_t>(text.data() - content.data()) + equals + 1;
    }
    return line;
}

struct KeyLocation {
    bool sectionFound = false;
    bool keyFound = false;
    ProfileLine keyLine;
    ProfileLine lastLine; // the section's last non-blank line, its header at least
};

// The first section of that name and the first key of that name inside it, in one pass
// over the lines, none of them kept.
KeyLocation FindKey(std::string_view content, std::string_view section, std::string_view key) {
    KeyLocation where;
    for (size_t begin = 0; begin < content.size();) {
        const ProfileLine line = ParseLine(content, begin);
        begin = line.next;
        if (line.kind == ProfileLine::Section) {
            if (where.sectionFound)
                break;
            if (NamesEqual(line.name, section)) {
                where.sectionFound = true;
                where.lastLine = line;
            }
            continue;
        }
        if (!where.sectionFound)
            continue;
        if (line.kind == ProfileLine::Key && NamesEqual(line.name, key)) {
            where.keyFound = true;
            where.keyLine = line;
            break;
        }
        if (!Trim(content.substr(line.begin, line.end - line.begin)).empty())
            where.lastLine = line;
    }
    return where;
}

enum class ReadResult { Read, Missing, Failed };

// Reads a regular file whole; one larger than a settings file may be is not read.
ReadResult ReadWholeFile(const std::string& path, std::string& content) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return PathFileExists(path) ? ReadResult::Failed : ReadResult::Missing;
    try {
        const uint64_t length = file.GetLength();
        if (length > MAX_SETTINGS_FILE)
            return ReadResult::Failed;
        content.assign(static_cast<size_t>(length), '\0');
        content.resize(static_cast<size_t>(file.Read(content.data(), length)));
        file.Close();
    } catch (const CFileException&) {
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

std::string_view LineEndOf(std::string_view content) {
    size_t newline = content.find('\n');
    if (newline == std::string_view::npos)
        return "\r\n";
    return newline > 0 && content[newline - 1] == '\r' ? "\r\n" : "\n";
}

std::string CutToBuffer(std::string_view text) {
    return std::string(text.substr(0, MAX_SETTING_VALUE));
}

} // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& path) {
    // Trailing spaces of the default are dropped, as the system's own function does.
    std::string_view fallback = defaultValue;
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.remove_suffix(1);

    std::string_view keyName = Trim(key);
    std::string content;
    if (keyName.empty() || ReadWholeFile(path, content) != ReadResult::Read)
        return CutToBuffer(fallback);
    const KeyLocation where = FindKey(content, Trim(section), keyName);
    if (!where.keyFound)
        return CutToBuffer(fallback);

    const ProfileLine& line = where.keyLine;
    std::string_view value =
        Trim(std::string_view(content).substr(line.valueBegin, line.end - line.valueBegin));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return CutToBuffer(value);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
    // Names and values that could not be read back as they were written are refused
    // rather than allowed to break the file's lines.
    std::string_view sectionName = Trim(section);
    std::string_view keyName = Trim(key);
    auto hasLineBreak = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    if (hasLineBreak(sectionName) || FindCharacter(sectionName, ']') != std::string_view::npos ||
        keyName.empty() || hasLineBreak(keyName) || keyName.find('=') != std::string_view::npos ||
        keyName.front() == '[' || keyName.front() == ';' || hasLineBreak(value))
        return false;

    std::string content;
    ReadResult read = ReadWholeFile(path, content);
    if (read == ReadResult::Failed)
        return false; // never replace a file that could not be read

    const std::string_view lineEnd = LineEndOf(content);
    const KeyLocation where = FindKey(content, sectionName, keyName);
    std::string updated;
    if (where.keyFound) {
        // Keep the line's own spelling up to the value; only the value changes.
        const ProfileLine& line = where.keyLine;
        size_t valueBegin = line.valueBegin;
        while (valueBegin < line.end && (content[valueBegin] == ' ' || content[valueBegin] == '\t'))
            ++valueBegin;
        updated.append(content, 0, valueBegin);
        updated.append(value);
        updated.append(content, line.end, std::string::npos);
    } else {
        std::string newLines;
        if (!where.sectionFound)
            newLines.append("[").append(sectionName).append("]").append(lineEnd);
        newLines.append(keyName).append("=").append(value).append(lineEnd);

        size_t at = where.sectionFound ? where.lastLine.next : content.size();
        updated.append(content, 0, at);
        if (!updated.empty() && updated.back() != '\n')
            updated.append(lineEnd);
        updated.append(newLines);
        updated.append(content, at, std::string::npos);
    }

    if (read == ReadResult::Read && updated == content)
        return true;
    // Through a sibling file, so a failure leaves the old file whole; a link stays a
    // link, and the file keeps its permissions.
    return ReplaceFileContents(path, updated).HasValue();
}
