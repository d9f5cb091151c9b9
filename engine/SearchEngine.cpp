#include "engine/SearchEngine.h"

#include "definition/TextRules.h"

#include <algorithm>
#include <cstring>

void CSearchEngine::SetFormat(std::string_view format) {
    m_format.assign(format);
}

void CSearchEngine::SetEntries(CValueEntry* entries, int count) {
    m_entries = entries;
    m_entryCount = count;
}

void CSearchEngine::ReportError(SearchError code, std::string_view detail) {
    int value = static_cast<int>(code);
    if (value < 0 || value > 8)
        return;
    m_error = code;
    if (code == SearchError::NoError) {
        m_errorText.clear();
        return;
    }
    m_errorText.assign(SearchErrorMessage(code));
    m_errorText.append(detail);
}

bool TemplateWantsDigest(std::string_view format) {
    constexpr std::string_view NAME = "#md5";
    return std::search(format.begin(), format.end(), NAME.begin(), NAME.end(), [](char a, char b) {
               return FoldAsciiCase(a) == FoldAsciiCase(b);
           }) != format.end();
}

bool CSearchEngine::Run(CFile& target) {
    if (!BuildReferenceGraph())
        return false;
    // The target is read piece by piece: its size now, its bytes as the phases need them.
    m_target = &target;
    m_image = nullptr;
    m_imageSize = target.GetLength();
    target.AdviseSequential();
    const bool done = FindPatterns() && ComputeValues() && FormatOutput();
    return done;
}

void CSearchEngine::ReadTarget(uint64_t offset, unsigned char* buffer, uint64_t count) {
    if (m_target) {
        m_target->ReadExactlyAt(offset, buffer, count);
        return;
    }
    std::memcpy(buffer, m_image + offset, static_cast<size_t>(count));
}
