#include "engine/SearchEngine.h"

#include "definition/TextRules.h"
#include "engine/internal/SearchRun.h"
#include "messages/MessageCatalog.h"
#include "platform/TextCodec.h"

#include <algorithm>

bool TemplateWantsDigest(std::string_view format) {
    constexpr std::string_view NAME = "#md5";
    // Both sides are folded, so "#MD5" matches as well, and so does a longer word such as
    // "#md5sum".
    return std::search(format.begin(), format.end(), NAME.begin(), NAME.end(), [](char a, char b) {
               return FoldAsciiCase(a) == FoldAsciiCase(b);
           }) != format.end();
}

std::string CSearchFailure::Text(Language language) const {
    const std::optional<MessageId> id = SearchErrorMessageId(code);
    if (!id)
        return {};
    // Entry names are CP932 already; the work file's path is UTF-8.
    std::string concerns = code == SearchError::WorkFileNotCreated ? Utf8ToCp932(detail) : detail;
    if (code == SearchError::BadFormat) {
        // In English the line as the file counts it, as bad-line messages do; the
        // Japanese message has always counted the template's own lines.
        const int line =
            language == Language::English && formatFileLine > 0 ? formatFileLine : formatLine;
        concerns =
            FormatMessage(formatNameUnknown ? MessageId::FormatLineName : MessageId::FormatLine,
                          language, {std::to_string(line), detail});
    }
    // The second syntax's failures name what the entry asked for on a line of its own.
    if (IsSubjectError(code)) {
        const std::string text = language == Language::Japanese
                                     ? std::string(MessageText(*id, language)) + detail
                                     : FormatMessage(*id, language, {detail});
        const MessageId label = code == SearchError::SectionNotFound ? MessageId::SectionSubject
                                                                     : MessageId::FunctionSubject;
        return text + "\r\n" + FormatMessage(label, language, {subject});
    }
    if (language == Language::Japanese) {
        // The program's own messages, as they have always read.
        std::string text(MessageText(*id, language));
        if (code != SearchError::WorkFileNotCreated)
            text.append(concerns);
        return text;
    }
    // In English, what the entry's failure concerns: the entry that names an unknown
    // name, and why an expression has no value.
    if (code == SearchError::NameNotFound)
        return FormatMessage(*id, language, {concerns, subject});
    if (code == SearchError::ValueNotComputable)
        return FormatMessage(
            *id, language, {concerns, MessageText(ExpressionReasonMessage(expression), language)});
    return FormatMessage(*id, language, {concerns});
}

CSearchRun StartRun(const CSearchEngine& engine, std::span<CValueEntry> entries) {
    CSearchRun run;
    run.entries = entries;
    run.format = engine.GetFormat();
    run.workFilePath = engine.GetWorkFilePath();
    run.digestWanted = engine.IsDigestWanted();
    run.keepGoing = engine.IsKeepingGoing();
    run.nearestWanted = engine.IsNearestWanted();
    run.syntax = engine.GetSyntax();
    run.reading = engine.GetImageReading();
    if (run.keepGoing) {
        run.withheld = engine.GetWithheld();
        run.leftUnresolved.assign(entries.size(), 0);
    }
    return run;
}

namespace {

// The headers as a CByteSource reads them: through the run's target, by offset.
class CTargetByteSource : public CByteSource {
public:
    explicit CTargetByteSource(const CTargetReader& target) : m_target(target) {}
    uint64_t Size() const override { return m_target.Size(); }
    bool Read(uint64_t offset, void* out, size_t length) const override {
        if (offset > m_target.Size() || length > m_target.Size() - offset)
            return false;
        m_target.Read(offset, static_cast<unsigned char*>(out), length);
        return true;
    }

private:
    const CTargetReader& m_target;
};

} // namespace

const CExecutableImage& TargetImage(CSearchRun& run) {
    if (!run.image) {
        CExecutableImage image;
        // Headers that lie leave the image raw: it maps nothing.
        static_cast<void>(image.Parse(CTargetByteSource(run.target), run.reading));
        run.image.emplace(std::move(image));
    }
    return *run.image;
}

CPhaseResult LeaveUnresolved(CSearchRun& run, int index, const CSearchFailure& failure) {
    run.leftUnresolved[static_cast<size_t>(index)] = 1;
    if (!run.firstFailure)
        run.firstFailure = failure;
    return Failure(failure);
}

CPhaseResult LeaveUnresolved(CSearchRun& run, int index) {
    run.leftUnresolved[static_cast<size_t>(index)] = 1;
    return Failure(CSearchFailure{});
}

CSearchEngine::CRunResult RunSearch(CSearchRun& run, const CTargetReader& target) {
    // The graph stands before anything of the target is read.
    if (CPhaseResult graph = BuildReferenceGraph(run); !graph) {
        // A checking run reports the patterns all the same.
        if (run.findings) {
            run.target = target;
            static_cast<void>(FindPatterns(run));
        }
        return Failure(graph.Error());
    }
    run.target = target;
    const auto failed = [&run](CSearchFailure failure) {
        failure.targetSize = run.target.Size();
        return Failure(std::move(failure));
    };
    if (run.keepGoing) {
        // Withheld entries stand as if they had failed, so that what needs them is left
        // unresolved too; they are searched all the same.
        for (const std::string& name : run.withheld) {
            if (const int j = run.names.Find(name); j >= 0) {
                run.leftUnresolved[static_cast<size_t>(j)] = 1;
                run.anyWithheld = true;
            }
        }
    }
    const CPhaseResult found = FindPatterns(run);
    if (!found && !run.keepGoing)
        return failed(found.Error());
    const CPhaseResult computed = ComputeValues(run);
    if (run.expectations)
        CheckExpectations(run);
    if (!found)
        return failed(found.Error());
    if (!computed)
        return failed(computed.Error());

    CSearchResult result;
    if (!run.anyWithheld) {
        CResult<std::string, CSearchFailure> text = FormatOutput(run);
        if (!text)
            return failed(text.Error());
        result.resultText = std::move(*text);
    }
    result.targetSize = run.target.Size();
    if (run.digestWanted)
        result.targetMd5 = TargetMd5(run);
    return result;
}

CSearchEngine::CRunResult CSearchEngine::Run(std::span<CValueEntry> entries, CFile& target,
                                             std::vector<CPatternFinding>* findings,
                                             std::vector<CExpectationFinding>* expectations) const {
    CSearchRun run = StartRun(*this, entries);
    if (findings) {
        run.findings = findings;
        run.expectations = expectations;
        if (!run.keepGoing) {
            run.keepGoing = true;
            run.leftUnresolved.assign(entries.size(), 0);
        }
    }
    CTargetReader reader(target, m_control);
    reader.SetUnreadable(m_unreadable);
    target.AdviseSequential();
    try {
        return RunSearch(run, reader);
    } catch (const CSearchCancelled&) {
        CSearchFailure failure{SearchError::Cancelled, {}};
        failure.targetSize = reader.Size();
        return Failure(std::move(failure));
    }
}
