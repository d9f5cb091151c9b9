#include "definition/ValueEntry.h"

#include "definition/TextRules.h"
#include "platform/InputLimits.h"

#include <charconv>
#include <cstring>

namespace {

// atoi-style reading: leading white space, one optional sign, digits up to the
// first other byte, wrapping without an overflow test.
uint64_t ReadWrappingDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint64_t number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10 + static_cast<uint64_t>(text[i] - '0');
    // Unsigned arithmetic makes the wrap well defined: "-1" gives 2^64 - 1, "12ab" gives 12, and
    // text without digits gives 0.
    return negative ? 0 - number : number;
}

bool ReadStart(std::string_view text, uint64_t& start) {
    // A bare "0x" is too short for this branch and reads as decimal 0.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // At most 16 digits, every byte after "0x" one of them.
        if (text.size() > 18)
            return false;
        uint64_t number = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data() + 2, end, number, 16);
        if (error != std::errc() || stop != end)
            return false;
        // Written on success alone, so a refused value leaves the old start in place.
        start = number;
        return true;
    }
    start = ReadWrappingDecimal(text);
    return true;
}

void CopyText(const std::string& text, void* buffer, size_t size) {
    if (size == 0)
        return;
    // One byte is kept for the NUL: "PATTERN" in a 4-byte buffer becomes "PAT". The cut goes by
    // bytes and can split a double-byte character.
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
}

template <typename T> bool CopyNumber(T number, void* buffer, size_t size) {
    if (size < sizeof number)
        return false;
    // memcpy lets the buffer have any alignment. A buffer that is too small was refused above with
    // nothing written.
    std::memcpy(buffer, &number, sizeof number);
    return true;
}

} // namespace

void CValueEntry::CopyDefinitionFields(const CValueEntry& other) {
    m_name = other.m_name;
    m_type = other.m_type;
    m_text = other.m_text;
    m_length = other.m_length;
    m_start = other.m_start;
    m_forward = other.m_forward;
    m_mask = other.m_mask;
    m_section = other.m_section;
    m_fallbacks = other.m_fallbacks;
    m_expect = other.m_expect;
}

const char* EntryTypeName(EntryType type) {
    switch (type) {
    case EntryType::PATTERN:
        return "PATTERN";
    case EntryType::OFFSET:
        return "OFFSET";
    case EntryType::REFERENCE:
        return "REFERENCE";
    case EntryType::VALUE:
        return "VALUE";
    case EntryType::NONE:
        break;
    }
    return nullptr;
}

bool CValueEntry::SetProperty(EntryProperty id, std::string_view text) {
    switch (id) {
    case EntryProperty::TYPE:
        if (text == "PATTERN") {
            m_type = EntryType::PATTERN;
        } else if (text == "OFFSET") {
            m_type = EntryType::OFFSET;
        } else if (text == "REFERENCE") {
            m_type = EntryType::REFERENCE;
            m_length = 1;
        } else if (text == "VALUE") {
            m_type = EntryType::VALUE;
        } else {
            return false;
        }
        return true;
    case EntryProperty::VALUE:
        m_text.assign(text);
        return true;
    case EntryProperty::LENGTH: {
        if (m_type != EntryType::REFERENCE)
            return false;
        // A refused length is never stored: the value computation reads that many
        // bytes into an eight-byte number.
        const uint32_t length = static_cast<uint32_t>(ReadWrappingDecimal(text));
        if (length < 1 || length > 8)
            return false;
        m_length = length;
        return true;
    }
    case EntryProperty::START:
        if (m_type != EntryType::PATTERN)
            return false;
        return ReadStart(text, m_start);
    case EntryProperty::FORWARD:
        if (m_type != EntryType::PATTERN)
            return false;
        m_forward = EqualsIgnoreCase(text, "NO") ? 0 : 1;
        return true;
    case EntryProperty::NAME:
        m_name.assign(text);
        return true;
    case EntryProperty::MASK:
        if (m_type != EntryType::PATTERN)
            return false;
        m_mask.assign(text);
        return true;
    case EntryProperty::SECTION:
        if (m_type != EntryType::PATTERN || text.empty())
            return false;
        m_section.assign(text);
        return true;
    case EntryProperty::FALLBACK:
        if (m_type != EntryType::PATTERN || m_fallbacks.size() >= MAX_FALLBACKS)
            return false;
        m_fallbacks.emplace_back(text);
        return true;
    case EntryProperty::EXPECT:
        m_expect.assign(text);
        return true;
    }
    return false;
}

bool CValueEntry::GetProperty(EntryProperty id, void* buffer, size_t size) const {
    switch (id) {
    case EntryProperty::TYPE:
        return CopyNumber(static_cast<int32_t>(m_type), buffer, size);
    case EntryProperty::VALUE:
        // True even when the text was cut or size is 0, so the result does not tell whether it all
        // fitted.
        CopyText(m_text, buffer, size);
        return true;
    case EntryProperty::LENGTH:
        return CopyNumber(m_length, buffer, size);
    case EntryProperty::START:
        return CopyNumber(m_start, buffer, size);
    case EntryProperty::FORWARD:
        // One byte, the rest of the buffer zero.
        if (size == 0)
            return false;
        // Clears all size bytes, so size must not exceed the real buffer. With 4 bytes and the
        // flag set, the buffer holds 1, 0, 0, 0.
        std::memset(buffer, 0, size);
        static_cast<unsigned char*>(buffer)[0] = static_cast<unsigned char>(m_forward);
        return true;
    case EntryProperty::NAME:
        CopyText(m_name, buffer, size);
        return true;
    }
    return false;
}
