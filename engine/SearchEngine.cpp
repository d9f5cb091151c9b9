#include "engine/SearchEngine.h"

int CSearchEngine::SetFormat(std::string_view format) {
    m_format.assign(format);
    m_hasFormat = true;
    return 1;
}

void CSearchEngine::SetEntries(CValueEntry* entries, int count) {
    m_entries = entries;
    m_entryCount = count;
}

void CSearchEngine::ReportError(SearchError code, std::string_view detail) {
    int value = static_cast<int>(code);
    if (value < 0 || value > 8)
        return;
    if (code == SearchError::NoError) {
        m_errorText.clear();
        return;
    }
    m_errorText.assign(SearchErrorMessage(code));
    m_errorText.append(detail);
}

int CSearchEngine::Run(CFile& target) {
    if (!BuildReferenceGraph())
        return 0;
    m_loaded.Load(target);
    SetTargetImage(m_loaded.Data(), m_loaded.Size());
    if (!FindPatterns())
        return 0;
    if (!ComputeValues())
        return 0;
    return FormatOutput() ? 1 : 0;
}
