#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class EntryType : int32_t {
    NONE = -1, // no TYPE line accepted yet
    PATTERN = 0,
    OFFSET = 1,
    REFERENCE = 2,
    VALUE = 3,
};

// Property ids: 0 to 4 are the definition file's keys, NAME is the section name.
enum class EntryProperty : int32_t {
    TYPE = 0,
    VALUE = 1,
    LENGTH = 2,
    START = 3,
    FORWARD = 4,
    NAME = 256,
};

// One named entry of a definition: how its value is found or computed and, once
// the search engine has done so, the value itself.
class CValueEntry {
public:
    // Copies everything but the resolved flag and the value, which stay as they were:
    // what a search takes over from the definition.
    void CopyDefinitionFields(const CValueEntry& other);

    // Sets a field from text by the definition file's rules; false when refused.
    bool SetProperty(EntryProperty id, std::string_view text);
    // Writes a field into buffer, never more than size bytes: numbers in host order,
    // texts NUL-terminated and cut to fit. False, with the buffer untouched, for an
    // unknown id or a buffer too small for a number.
    bool GetProperty(EntryProperty id, void* buffer, size_t size) const;

    void SetValue(uint64_t value) {
        m_value = value;
        m_resolved = true;
    }
    uint64_t GetValue() const { return m_value; }
    bool IsResolved() const { return m_resolved; }

    // Typed views of the fields, for the engine's phases.
    EntryType GetType() const { return m_type; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetText() const { return m_text; }
    uint32_t GetLength() const { return m_length; }
    uint64_t GetStart() const { return m_start; }
    bool IsForward() const { return m_forward != 0; }

private:
    EntryType m_type = EntryType::NONE;
    std::string m_name;
    std::string m_text;
    uint32_t m_length = 0;
    uint64_t m_start = 0;
    int32_t m_forward = 1;
    bool m_resolved = false;
    uint64_t m_value = 0;
};
