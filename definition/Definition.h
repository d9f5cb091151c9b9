#pragma once

#include "definition/ValueEntry.h"
#include "messages/Language.h"
#include "platform/InputLimits.h"
#include "platform/Result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The first line the reader refused: its number (from 1) and the line as it was read
// (before comment cutting and trimming, without its CR).
struct CBadLine {
    int lineNumber = 0;
    std::string line;

    // The message that reports it, CP932.
    std::string Message(Language language) const;
};

// A parsed definition file: endian flag, format template and entries.
class CDefinition {
public:
    CDefinition();
    ~CDefinition();
    CDefinition(const CDefinition&) = delete;
    CDefinition& operator=(const CDefinition&) = delete;
    CDefinition(CDefinition&&) = default;
    CDefinition& operator=(CDefinition&&) = default;

    void Reset();
    void ClearEntries();

    // Reads the whole definition text (which ends at its first NUL byte). True when
    // every line was accepted; else the failure is the first bad line, where reading
    // stopped.
    CResult<void, CBadLine> Parse(std::string_view text);
    // Handles the next line in the current reader state; false for a bad line.
    bool ParseLine(std::string_view line);

    // False when the definition is full.
    bool AddEntry();
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    const CValueEntry& GetEntry(int index) const { return *m_entries[index]; }
    // Copies the entries' definition fields into the first entries of array; false,
    // with nothing copied, when capacity is short.
    bool CopyEntries(CValueEntry* array, int capacity) const;
    // The line (from 1, as Parse counts them) of an entry's section header.
    int GetEntryLine(int index) const { return m_entryLines[static_cast<size_t>(index)]; }
    std::string GetFormat() const { return m_format; }
    // The file line (from 1) of the template's line (from 1); 0 past its end.
    int GetFormatFileLine(int templateLine) const;
    int GetEndian() const { return m_endian; }
    // The language the file is written in: 1, the first, unless [SETTING] says SYNTAX=2
    // before the first entry (the second syntax: its entry keys, pattern forms and
    // functions in expressions).
    int GetSyntax() const { return m_syntax; }

private:
    enum ReaderState : int32_t {
        BETWEEN_SECTIONS = -1,
        IN_ENTRY = 0,
        IN_SETTING = 1,
        IN_FORMAT = 2,
    };

    bool ParseSectionHeader(std::string_view line);
    bool ParseSettingLine(std::string_view line);
    bool ParseEntryLine(std::string_view line);

    int32_t m_endian = 1;
    int32_t m_syntax = 1;
    std::string m_format;
    std::vector<std::unique_ptr<CValueEntry>> m_entries;
    std::vector<int> m_entryLines;
    std::vector<int> m_formatLines; // the file line of each template line
    int m_lineNumber = 0;           // of the line handled last
    int32_t m_state = BETWEEN_SECTIONS;
};
