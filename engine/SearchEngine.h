#pragma once

#include "definition/ValueEntry.h"
#include "engine/NameIndex.h"
#include "engine/ReferenceMatrix.h"
#include "engine/SearchError.h"
#include "platform/File.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Whether a format template names the "#md5" placeholder, compared as the output
// formatting compares names; a text that merely mentions it only costs a digest.
bool TemplateWantsDigest(std::string_view format);

// One search of one target file: builds the reference graph, finds the patterns,
// computes the values and formats the result text, reading the target as it goes. The first
// failure ends the run with one error text.
class CSearchEngine {
public:
    static constexpr const char* DEFAULT_WORK_FILE = "wib.tmp";

    CSearchEngine() = default;
    CSearchEngine(const CSearchEngine&) = delete;
    CSearchEngine& operator=(const CSearchEngine&) = delete;

    void SetFormat(std::string_view format);
    // Borrows the array; the engine writes nothing into it but values.
    void SetEntries(CValueEntry* entries, int count);
    // Where the output is staged while it is formatted ("wib.tmp" by default).
    void SetWorkFilePath(std::string path) { m_workFilePath = std::move(path); }

    // True when the result text is ready; false when the error says why.
    bool Run(CFile& target);

    std::string GetResultText() const { return m_result ? *m_result : std::string(); }
    // The first failure: its code, its detail (an entry's name or a template line) and
    // the text that reports it, CP932.
    SearchError GetError() const { return m_error; }
    std::string GetErrorText() const { return m_errorText; }
    void ReportError(SearchError code, std::string_view detail);
    void ReportError(SearchError code) { ReportError(code, std::string_view()); }

    // The phases, in the order Run calls them; each false after reporting its failure.
    // The later three read the target: Run reads its file piece by piece,
    // SetTargetImage lends one that is already in memory.
    bool BuildReferenceGraph();
    bool FindPatterns();
    bool ComputeValues();
    bool FormatOutput();

    void SetTargetImage(const unsigned char* data, uint64_t size) {
        m_image = data;
        m_imageSize = size;
        m_target = nullptr;
    }
    // Whether the target's digest is wanted after the run (as a front end that reports
    // it does), so that it is taken beside the pattern search.
    void SetDigestWanted(bool wanted) { m_digestWanted = wanted; }
    const CReferenceMatrix& GetReferenceMatrix() const { return m_matrix; }
    uint64_t GetTargetSize() const { return m_imageSize; }
    // The MD5 digest of the target, computed once per run.
    std::string GetTargetMd5() { return Md5Text(); }

private:
    bool ComputeEntry(int index);
    bool AddDependency(int from, int to);
    bool AddDependencyFast(int from, int to);
    bool AddDependencyTraced(int from, int to, std::vector<uint8_t>& done);
    const std::string& Md5Text();
    // The MD5 digest of the whole target, read a piece at a time.
    std::string DigestTarget();
    // Exactly count bytes of the target from offset on, from the image lent or the
    // file; a file that ends sooner raises the platform's read error.
    void ReadTarget(uint64_t offset, unsigned char* buffer, uint64_t count);
    bool FormatPlaceholder(std::string_view name, std::string_view spec, int line,
                           std::string& text);

    std::string m_format;
    std::optional<std::string> m_result;
    CValueEntry* m_entries = nullptr;
    int m_entryCount = 0;
    CReferenceMatrix m_matrix;
    CNameIndex m_names;
    CFile* m_target = nullptr;              // read piece by piece while the run lasts
    const unsigned char* m_image = nullptr; // or an image lent whole
    uint64_t m_imageSize = 0;
    SearchError m_error = SearchError::NoError;
    std::string m_errorText;
    std::string m_workFilePath = DEFAULT_WORK_FILE;

    // Users-closure of the entry whose references are being recorded.
    int m_closureOf = -1;
    std::vector<uint64_t> m_closure;
    std::vector<int> m_closureList;
    std::optional<std::string> m_md5;
    bool m_digestWanted = false;
};
