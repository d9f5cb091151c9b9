#pragma once

#include "definition/ValueEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr int MAX_ENTRIES = 1024;
constexpr size_t MAX_LINE_LENGTH = 1023;
constexpr size_t MAX_NAME_LENGTH = 255;

// A parsed definition file: endian flag, format template and entries.
class CDefinition {
public:
    CDefinition();
    ~CDefinition();
    CDefinition(const CDefinition&) = delete;
    CDefinition& operator=(const CDefinition&) = delete;

    void Reset();
    void ClearEntries();

    // Reads the whole definition text (which ends at its first NUL byte). Returns 1
    // when every line was accepted; 0 after the first bad line, which has then been
    // reported through AfxMessageBox.
    int Parse(std::string_view text);
    // Handles one line in the current reader state: 0 accepted, -1 bad.
    int ParseLine(std::string_view line);

    // 0 when added, 1 when the definition is full.
    int AddEntry();
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    const CValueEntry& GetEntry(int index) const { return *m_entries[index]; }
    // 0 after copying every entry into array; the entry count when capacity is short.
    int CopyEntries(CValueEntry* array, int capacity) const;
    std::string GetFormat() const { return m_format; }
    int GetEndian() const { return m_endian; }

private:
    enum ReaderState : int32_t {
        BETWEEN_SECTIONS = -1,
        IN_ENTRY = 0,
        IN_SETTING = 1,
        IN_FORMAT = 2,
    };

    int ParseSectionHeader(std::string_view line);
    int ParseSettingLine(std::string_view line);
    int ParseEntryLine(std::string_view line);
    void ReportBadLine(int lineNumber, std::string_view line) const;

    int32_t m_endian = 1;
    std::string m_format;
    std::vector<std::unique_ptr<CValueEntry>> m_entries;
    int32_t m_state = BETWEEN_SECTIONS;
};
