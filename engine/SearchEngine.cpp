#include "engine/SearchEngine.h"

#include "definition/TextRules.h"
#include "digest/DigestAhead.h"

#include <algorithm>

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
    m_loaded.Load(target);
    SetTargetImage(m_loaded.Data(), m_loaded.Size());
    bool done = false;
    {
        // The digest does not depend on the entries: when the template asks for it, a
        // second thread takes it while the patterns are searched and the values computed.
        CDigestAhead digest(m_image, m_imageSize, !m_md5 && TemplateWantsDigest(m_format));
        m_digestRunning = digest.IsRunning();
        if (FindPatterns() && ComputeValues()) {
            std::string text;
            if (digest.Take(text))
                m_md5.emplace(std::move(text));
            done = FormatOutput();
        }
        m_digestRunning = false;
    }
    // A mapped target that shrank meanwhile gave zeros for its lost bytes: whatever
    // came of them is not the file's, and the platform reports it as a failed read.
    m_loaded.CheckIntact();
    return done;
}
