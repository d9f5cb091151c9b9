// Output formatting: expands the [FORMAT] template into the result text, staged
// through the work file (an anonymous one only once the text outgrows memory).
#include "definition/TextRules.h"
#include "digest/MD5.h"
#include "engine/PrintfDialect.h"
#include "engine/internal/SearchRun.h"
#include "platform/InputLimits.h"
#include "scan/TargetWindows.h"

#include <algorithm>
#include <vector>

namespace {

constexpr size_t OUTPUT_BUFFER_SIZE = 1048576;
// The target is digested a piece of this size at a time when no earlier pass took it.
constexpr uint64_t DIGEST_PIECE = 1u << 20;

// A template line that cannot be expanded, or a placeholder's name on it that matches no
// entry (a name that may be empty).
Failure<CSearchFailure> BadFormatAt(int line) {
    CSearchFailure failure{SearchError::BadFormat, std::string()};
    failure.formatLine = line;
    return Failure(std::move(failure));
}
Failure<CSearchFailure> UnknownNameAt(int line, std::string_view name) {
    CSearchFailure failure{SearchError::BadFormat, std::string(name)};
    failure.formatLine = line;
    failure.formatNameUnknown = true;
    return Failure(std::move(failure));
}

// Deletes and closes the work file on every way out, exceptions included.
class CWorkFileGuard {
public:
    explicit CWorkFileGuard(CFile& file) : m_file(file) {}
    ~CWorkFileGuard() {
        if (m_armed)
            Discard();
    }
    void Discard() {
        m_armed = false;
        m_file.DiscardAndClose();
    }
    void Disarm() { m_armed = false; }

private:
    CFile& m_file;
    bool m_armed = true;
};

// The staging buffer: written out to the work file whenever it is about to fill. A work
// file that no folder lists is made only then: a text that fits the buffer never leaves
// memory, and a small search makes no file at all.
class COutputStage {
public:
    COutputStage(CFile& file, bool anonymous) : m_file(file), m_anonymous(anonymous) {}

    void Append(char c) {
        m_buffer.push_back(c);
        if (m_buffer.size() >= OUTPUT_BUFFER_SIZE - 1)
            Flush();
    }
    void Append(std::string_view text) {
        if (m_buffer.size() + text.size() >= OUTPUT_BUFFER_SIZE)
            Flush();
        m_buffer.append(text);
        if (m_buffer.size() >= OUTPUT_BUFFER_SIZE - 1)
            Flush();
    }
    void Flush() {
        if (m_buffer.empty())
            return;
        if (m_anonymous && !m_file.IsOpen() && !m_failed)
            m_failed = !m_file.OpenAnonymous();
        if (m_failed) {
            m_buffer.clear(); // reported once the text is done: nothing more is kept
            return;
        }
        m_file.Write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }
    // Whether the anonymous work file could not be made when it was needed.
    bool Failed() const { return m_failed; }
    // Whether all of the text is still here, none of it in the work file.
    bool InMemory() const { return !m_file.IsOpen(); }
    std::string Take() { return std::move(m_buffer); }

private:
    CFile& m_file;
    bool m_anonymous;
    bool m_failed = false;
    std::string m_buffer;
};

} // namespace

std::string DigestTarget(const CTargetReader& target) {
    const uint64_t size = target.Size();
    MD5 digest;
    // Each piece is read while the one before is digested.
    const CTargetWindows::ReadFunction read = [&target](uint64_t offset, unsigned char* buffer,
                                                        size_t count) {
        target.Read(offset, buffer, count);
    };
    CTargetWindows pieces(size, std::min<uint64_t>(size, DIGEST_PIECE), 0, read,
                          size > DIGEST_PIECE);
    for (uint64_t at = 0; at < size; at += DIGEST_PIECE) {
        const unsigned char* piece = pieces.Load(at);
        pieces.ReadAhead(at + DIGEST_PIECE);
        digest.update(piece, static_cast<size_t>(pieces.Length(at)));
    }
    digest.finalize();
    return digest.hex_digest().get();
}

const std::string& TargetMd5(CSearchRun& run) {
    if (!run.md5)
        run.md5.emplace(DigestTarget(run.target));
    return *run.md5;
}

namespace {

// Formats the value that a placeholder names.
CPhaseResult FormatPlaceholder(CSearchRun& run, std::string_view name, std::string_view spec,
                               int line, std::string& text) {
    if (EqualsIgnoreCase(name, "#md5")) {
        text = TargetMd5(run);
        return {};
    }
    uint64_t value;
    if (EqualsIgnoreCase(name, "#size")) {
        value = run.target.Size();
    } else {
        int j = run.names.Find(name);
        if (j < 0) {
            return UnknownNameAt(line, name);
        }
        value = run.entries[j].GetValue();
    }
    std::string format = "%";
    format.append(Trim(spec));
    if (FormatTwoWords(format, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32),
                       text) != FormatStatus::Ok)
        return BadFormatAt(line);
    return {};
}

// What a failure names when the work file was to have no name.
constexpr std::string_view ANONYMOUS_WORK_FILE = "wib.tmp (temporary, unnamed)";

} // namespace

CResult<std::string, CSearchFailure> FormatOutput(CSearchRun& run) {
    CFile work;
    // A named work file is made first, as the place asked for; an anonymous one when the
    // text first outgrows the staging buffer.
    const bool anonymous = run.workFilePath.empty();
    if (!anonymous && !work.Open(std::string(run.workFilePath),
                                 CFile::modeCreate | CFile::modeReadWrite | CFile::regularOnly))
        return SearchFailure(SearchError::WorkFileNotCreated, run.workFilePath);
    CWorkFileGuard guard(work);
    COutputStage stage(work, anonymous);

    const std::string_view tpl = run.format;
    int line = 1;
    std::string text;
    for (size_t p = 0; p < tpl.size(); ++p) {
        const char c = tpl[p];
        if (c == '(') {
            const size_t colon = tpl.find(':', p + 1);
            const size_t close = tpl.find(')', p + 1);
            bool bad = colon == std::string_view::npos || close == std::string_view::npos ||
                       colon - (p + 1) > MAX_PLACEHOLDER_PART || close < colon ||
                       close - (colon + 1) > MAX_PLACEHOLDER_PART;
            if (bad) {
                guard.Discard();
                return BadFormatAt(line);
            }
            if (CPhaseResult placed =
                    FormatPlaceholder(run, tpl.substr(p + 1, colon - (p + 1)),
                                      tpl.substr(colon + 1, close - (colon + 1)), line, text);
                !placed) {
                guard.Discard();
                return Failure(placed.Error());
            }
            stage.Append(text);
            p = close;
        } else if (c == '\\') {
            // "\(" and "\\" give the second byte; a backslash before anything else
            // vanishes and the byte after it is handled as usual.
            if (p + 1 < tpl.size() && (tpl[p + 1] == '(' || tpl[p + 1] == '\\')) {
                stage.Append(tpl[p + 1]);
                ++p;
            }
        } else if (IsLeadByte(c) && p + 1 < tpl.size()) {
            // A double-byte character is copied whole: its second byte may be 0x5C.
            stage.Append(tpl.substr(p, 2));
            ++p;
        } else {
            stage.Append(c);
            if (c == '\r')
                ++line;
        }
    }
    if (stage.InMemory() && !stage.Failed()) {
        guard.Disarm();
        return stage.Take();
    }
    stage.Flush();
    if (stage.Failed())
        return SearchFailure(SearchError::WorkFileNotCreated, ANONYMOUS_WORK_FILE);

    const uint64_t length = work.GetLength();
    std::string result(static_cast<size_t>(length), '\0');
    work.Seek(0, CFile::begin);
    result.resize(static_cast<size_t>(work.Read(result.data(), length)));
    guard.Disarm();
    work.RemoveAndClose();
    return result;
}
