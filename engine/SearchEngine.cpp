#include "engine/SearchEngine.h"

#include "definition/TextRules.h"
#include "engine/internal/SearchRun.h"
#include "messages/MessageCatalog.h"
#include "platform/TextCodec.h"

#include <algorithm>

bool TemplateWantsDigest(std::string_view format) {
    constexpr std::string_view NAME = "#md5";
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
    if (code == SearchError::BadFormat)
        concerns =
            FormatMessage(formatNameUnknown ? MessageId::FormatLineName : MessageId::FormatLine,
                          language, {std::to_string(formatLine), detail});
    if (language == Language::Japanese) {
        std::string text(MessageText(*id, language));
        if (code != SearchError::WorkFileNotCreated)
            text.append(concerns);
        return text;
    }
    return FormatMessage(*id, language, {concerns});
}

CSearchRun StartRun(const CSearchEngine& engine, std::span<CValueEntry> entries) {
    CSearchRun run;
    run.entries = entries;
    run.format = engine.GetFormat();
    run.workFilePath = engine.GetWorkFilePath();
    run.digestWanted = engine.IsDigestWanted();
    return run;
}

CSearchEngine::CRunResult RunSearch(CSearchRun& run, const CTargetReader& target) {
    // The graph stands before anything of the target is read.
    if (CPhaseResult graph = BuildReferenceGraph(run); !graph)
        return Failure(graph.Error());
    run.target = target;
    const auto failed = [&run](CSearchFailure failure) {
        failure.targetSize = run.target.Size();
        return Failure(std::move(failure));
    };
    if (CPhaseResult found = FindPatterns(run); !found)
        return failed(found.Error());
    if (CPhaseResult computed = ComputeValues(run); !computed)
        return failed(computed.Error());
    CResult<std::string, CSearchFailure> text = FormatOutput(run);
    if (!text)
        return failed(text.Error());

    CSearchResult result;
    result.resultText = std::move(*text);
    result.targetSize = run.target.Size();
    if (run.digestWanted)
        result.targetMd5 = TargetMd5(run);
    return result;
}

CSearchEngine::CRunResult CSearchEngine::Run(std::span<CValueEntry> entries, CFile& target) const {
    CSearchRun run = StartRun(*this, entries);
    const CTargetReader reader(target, m_control);
    target.AdviseSequential();
    try {
        return RunSearch(run, reader);
    } catch (const CSearchCancelled&) {
        CSearchFailure failure{SearchError::Cancelled, {}};
        failure.targetSize = reader.Size();
        return Failure(std::move(failure));
    }
}
