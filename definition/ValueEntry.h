#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class EntryType : int32_t {
    NONE = -1, // no TYPE line accepted yet
    PATTERN = 0,
    OFFSET = 1,
    REFERENCE = 2,
    VALUE = 3,
};

// The TYPE line's word for a type ("PATTERN"); nullptr for NONE.
const char* EntryTypeName(EntryType type);

// Property ids: 0 to 4 are the definition file's keys, NAME is the section name, and
// the ids from 512 on are the keys of the second syntax (SYNTAX=2), which SetProperty
// takes and GetProperty does not give.
enum class EntryProperty : int32_t {
    TYPE = 0,
    VALUE = 1,
    LENGTH = 2,
    START = 3,
    FORWARD = 4,
    NAME = 256,
    MASK = 512,     // PATTERN: "x" and "?" per byte of VALUE
    SECTION = 513,  // PATTERN: the section searched, by name
    FALLBACK = 514, // PATTERN: one more pattern, tried after those before it
    EXPECT = 515,   // any type: an expression that must not be 0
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
    // A PATTERN entry's offset, and which of its patterns found it: 0 VALUE, k its k-th
    // FALLBACK (the second syntax).
    void SetValue(uint64_t value, int foundBy) {
        SetValue(value);
        m_foundBy = foundBy;
    }
    uint64_t GetValue() const { return m_value; }
    int GetFoundBy() const { return m_foundBy; }
    bool IsResolved() const { return m_resolved; }

    // Typed views of the fields, for the engine's phases.
    EntryType GetType() const { return m_type; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetText() const { return m_text; }
    uint32_t GetLength() const { return m_length; }
    uint64_t GetStart() const { return m_start; }
    bool IsForward() const { return m_forward != 0; }
    const std::string& GetMask() const { return m_mask; }
    const std::string& GetSection() const { return m_section; }
    const std::vector<std::string>& GetFallbacks() const { return m_fallbacks; }
    const std::string& GetExpect() const { return m_expect; }

private:
    EntryType m_type = EntryType::NONE;
    std::string m_name;
    std::string m_text;
    uint32_t m_length = 0;
    uint64_t m_start = 0;
    int32_t m_forward = 1;
    std::string m_mask;
    std::string m_section;
    std::vector<std::string> m_fallbacks;
    std::string m_expect;
    bool m_resolved = false;
    uint64_t m_value = 0;
    int m_foundBy = 0;
};
