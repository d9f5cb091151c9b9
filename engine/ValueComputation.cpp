// Value computation: every OFFSET, REFERENCE and VALUE entry gets its value from
// its expression, after the entries that expression needs.
#include "engine/SearchEngine.h"
#include "expr/ExpressionEvaluator.h"
#include "expr/ExpressionText.h"

bool CSearchEngine::ComputeValues() {
    for (int i = 0; i < m_entryCount; ++i) {
        if (!ComputeEntry(i))
            return false;
    }
    return true;
}

bool CSearchEngine::ComputeEntry(int index) {
    CValueEntry& entry = m_entries[index];
    if (entry.IsResolved())
        return true;

    const uint64_t* needs = m_matrix.dependsOn.Row(index);
    const size_t words = m_matrix.dependsOn.WordsPerRow();
    for (size_t w = 0; w < words; ++w) {
        for (uint64_t bits = needs[w]; bits != 0; bits &= bits - 1) {
            int j = static_cast<int>(w * 64 + std::countr_zero(bits));
            if (!m_entries[j].IsResolved() && !ComputeEntry(j))
                return false;
        }
    }

    const std::string expression =
        RebuildExpression(entry.GetText(), [this](const std::string& name) {
            const int j = m_names.Find(name);
            return j >= 0 ? std::optional<uint64_t>(m_entries[j].GetValue()) : std::nullopt;
        });
    const std::optional<uint64_t> value = EvaluateExpression(expression);
    if (!value) {
        ReportError(SearchError::ValueNotComputable, entry.GetName());
        return false;
    }
    const uint64_t v = *value;

    switch (entry.GetType()) {
    case EntryType::OFFSET:
        if (v >= m_imageSize) {
            ReportError(SearchError::OutOfFile, entry.GetName());
            return false;
        }
        entry.SetValue(v);
        return true;
    case EntryType::REFERENCE: {
        // All LENGTH bytes must lie inside the image.
        const uint64_t length = entry.GetLength();
        if (v >= m_imageSize || length > m_imageSize - v) {
            ReportError(SearchError::OutOfFile, entry.GetName());
            return false;
        }
        unsigned char bytes[8];
        ReadTarget(v, bytes, length);
        uint64_t number = 0;
        for (uint64_t k = length; k-- > 0;)
            number = (number << 8) | bytes[k];
        entry.SetValue(number);
        return true;
    }
    case EntryType::VALUE:
        entry.SetValue(v);
        return true;
    case EntryType::PATTERN:
    case EntryType::NONE:
        break;
    }
    // An entry whose type was never set: the run fails without a message.
    return false;
}
