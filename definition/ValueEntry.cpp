#include "definition/ValueEntry.h"

#include "definition/TextRules.h"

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
    return negative ? 0 - number : number;
}

bool ReadStart(std::string_view text, uint64_t& start) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (text.size() > 18)
            return false;
        uint64_t number = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            int digit = HexDigitNumber(text[i]);
            if (digit < 0)
                return false;
            number = (number << 4) | static_cast<uint64_t>(digit);
        }
        start = number;
        return true;
    }
    start = ReadWrappingDecimal(text);
    return true;
}

void CopyText(const std::string& text, void* buffer, size_t size) {
    if (size == 0)
        return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
}

} // namespace

CValueEntry& CValueEntry::operator=(const CValueEntry& other) {
    if (this != &other) {
        m_name = other.m_name;
        m_type = other.m_type;
        m_text = other.m_text;
        m_length = other.m_length;
        m_start = other.m_start;
        m_forward = other.m_forward;
    }
    return *this;
}

int CValueEntry::SetProperty(EntryProperty id, std::string_view text) {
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
            return 0;
        }
        return 1;
    case EntryProperty::VALUE:
        m_text.assign(text);
        return 1;
    case EntryProperty::LENGTH: {
        if (m_type != EntryType::REFERENCE)
            return 0;
        m_length = static_cast<uint32_t>(ReadWrappingDecimal(text));
        return m_length >= 1 && m_length <= 8 ? 1 : 0;
    }
    case EntryProperty::START:
        if (m_type != EntryType::PATTERN)
            return 0;
        return ReadStart(text, m_start) ? 1 : 0;
    case EntryProperty::FORWARD:
        if (m_type != EntryType::PATTERN)
            return 0;
        m_forward = EqualsIgnoreCase(text, "NO") ? 0 : 1;
        return 1;
    case EntryProperty::NAME:
        m_name.assign(text);
        return 1;
    }
    return 0;
}

int CValueEntry::GetProperty(EntryProperty id, void* buffer, size_t size) const {
    switch (id) {
    case EntryProperty::TYPE: {
        int32_t type = static_cast<int32_t>(m_type);
        std::memcpy(buffer, &type, sizeof type);
        return 1;
    }
    case EntryProperty::VALUE:
        CopyText(m_text, buffer, size);
        return 1;
    case EntryProperty::LENGTH:
        std::memcpy(buffer, &m_length, sizeof m_length);
        return 1;
    case EntryProperty::START:
        std::memcpy(buffer, &m_start, sizeof m_start);
        return 1;
    case EntryProperty::FORWARD:
        std::memset(buffer, 0, size);
        if (size > 0)
            static_cast<unsigned char*>(buffer)[0] = static_cast<unsigned char>(m_forward);
        return 1;
    case EntryProperty::NAME:
        CopyText(m_name, buffer, size);
        return 1;
    }
    return 0;
}
