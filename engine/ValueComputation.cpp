// Value computation: every OFFSET, REFERENCE and VALUE entry gets its value from
// its expression, after the entries that expression needs.
#include "engine/ExpressionSyntax.h"
#include "engine/SearchEngine.h"
#include "expr/ExpressionEvaluator.h"

namespace {

// "0x%08X%08X": the value as sixteen upper-case hexadecimal digits.
void AppendHexValue(std::string& out, uint64_t value) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    char text[18] = {'0', 'x'};
    for (int i = 17; i >= 2; --i, value >>= 4)
        text[i] = DIGITS[value & 0xF];
    out.append(text, sizeof text);
}

} // namespace

int CSearchEngine::ComputeValues() {
    for (int i = 0; i < m_entryCount; ++i) {
        if (!ComputeEntry(i))
            return 0;
    }
    return 1;
}

int CSearchEngine::ComputeEntry(int index) {
    CValueEntry& entry = m_entries[index];
    if (entry.IsResolved())
        return 1;

    const uint64_t* needs = m_matrix.dependsOn.Row(index);
    const size_t words = m_matrix.dependsOn.WordsPerRow();
    for (size_t w = 0; w < words; ++w) {
        for (uint64_t bits = needs[w]; bits != 0; bits &= bits - 1) {
            int j = static_cast<int>(w * 64 + std::countr_zero(bits));
            if (!m_entries[j].IsResolved() && !ComputeEntry(j))
                return 0;
        }
    }

    const uint64_t v = EvaluateExpression(RebuildExpression(entry.GetText()));
    if (ExpressionFailed()) {
        ReportError(SearchError::ValueNotComputable, entry.GetName());
        return 0;
    }

    switch (entry.GetType()) {
    case EntryType::OFFSET:
        if (v >= m_imageSize) {
            ReportError(SearchError::OutOfFile, entry.GetName());
            return 0;
        }
        entry.SetValue(v);
        return 1;
    case EntryType::REFERENCE: {
        // All LENGTH bytes must lie inside the image.
        const uint64_t length = entry.GetLength();
        if (v >= m_imageSize || length > m_imageSize - v) {
            ReportError(SearchError::OutOfFile, entry.GetName());
            return 0;
        }
        uint64_t number = 0;
        for (uint64_t k = length; k-- > 0;)
            number = (number << 8) | m_image[v + k];
        entry.SetValue(number);
        return 1;
    }
    case EntryType::VALUE:
        entry.SetValue(v);
        return 1;
    case EntryType::PATTERN:
    case EntryType::NONE:
        break;
    }
    // An entry whose type was never set: the run fails without a message.
    return 0;
}

std::string CSearchEngine::RebuildExpression(std::string_view text) const {
    std::string out;
    out.reserve(text.size() + 32);
    std::string name;
    auto replaceName = [&] {
        int j = m_names.Find(name);
        if (j >= 0)
            AppendHexValue(out, m_entries[j].GetValue());
        name.clear();
    };

    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (IsOperatorCharacter(c)) {
            if (!name.empty())
                replaceName();
            out.push_back(c);
            ++i;
        } else if (IsDigit(c) && name.empty()) {
            out.push_back(c);
            ++i;
            if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
                out.push_back(text[i++]);
                while (i < text.size() && IsHexDigit(text[i]))
                    out.push_back(text[i++]);
            } else {
                while (i < text.size() && IsDigit(text[i]))
                    out.push_back(text[i++]);
            }
        } else {
            name.push_back(c);
            ++i;
        }
    }
    if (!name.empty())
        replaceName();
    return out;
}
