#include "engine/FileSearch.h"

#include "definition/Definition.h"
#include "engine/SearchEngine.h"
#include "messages/MessageCatalog.h"
#include "platform/File.h"
#include "platform/PathExists.h"
#include "platform/PrintableText.h"
#include "platform/TextCodec.h"

#include <memory>
#include <optional>

namespace {

Failure<CSearchStop> Stop(SearchStatus status, MessageId id, const std::string& path) {
    CSearchStop stop;
    stop.status = status;
    stop.messageId = id;
    stop.path = path;
    return Failure(std::move(stop));
}

} // namespace

SearchOutcome RunFileSearch(const SearchRequest& request) {
    if (!PathFileExists(request.definitionPath))
        return Stop(SearchStatus::PathNotFound, MessageId::DefinitionNotFound,
                    request.definitionPath);
    if (!PathFileExists(request.targetPath))
        return Stop(SearchStatus::PathNotFound, MessageId::TargetNotFound, request.targetPath);

    CFile definitionFile, targetFile;
    if (!definitionFile.Open(request.definitionPath, CFile::modeRead | CFile::shareDenyNone))
        return Stop(SearchStatus::OpenFailed, MessageId::DefinitionNotOpened,
                    request.definitionPath);
    if (!targetFile.Open(request.targetPath, CFile::modeRead | CFile::shareDenyNone))
        return Stop(SearchStatus::OpenFailed, MessageId::TargetNotOpened, request.targetPath);
    if (request.onFilesOpened)
        request.onFilesOpened();

    CResult<CDefinitionFile, CDefinitionFailure> read = ReadDefinition(definitionFile);
    if (!read) {
        CSearchStop stop;
        stop.status = SearchStatus::BadDefinition;
        stop.definitionFailure = read.Error();
        stop.details.notCp932Line = read.Error().notCp932Line;
        return Failure(std::move(stop));
    }
    const CDefinition& definition = read->definition;
    if (request.onTargetOpened)
        request.onTargetOpened(targetFile);

    const int count = definition.GetEntryCount();
    std::unique_ptr<CValueEntry[]> entries(new CValueEntry[static_cast<size_t>(count)]);
    definition.CopyEntries(entries.get(), count);

    CSearchEngine engine;
    engine.SetFormat(definition.GetFormat());
    engine.SetWorkFilePath(request.workFilePath);
    engine.SetDigestWanted(request.keepDetails);
    engine.SetControl(request.control);
    engine.SetKeepGoing(request.keepGoing);
    engine.SetNearestWanted(request.nearestWanted);
    engine.SetWithheld(request.withheld);
    engine.SetSyntax(definition.GetSyntax());
    engine.SetImageReading(request.reading);
    CSearchDetails details;
    details.syntax = definition.GetSyntax();
    engine.SetUnreadable(request.unreadable);
    details.notCp932Line = read->notCp932Line;
    const CSearchEngine::CRunResult run =
        engine.Run(std::span<CValueEntry>(entries.get(), static_cast<size_t>(count)), targetFile,
                   request.checkPatterns ? &details.findings : nullptr,
                   request.checkPatterns ? &details.expectations : nullptr);

    if (request.checkPatterns || request.keepDetails)
        details.entries.assign(entries.get(), entries.get() + count);
    if (request.checkPatterns) {
        for (int i = 0; i < count; ++i)
            details.entryLines.push_back(definition.GetEntryLine(i));
    }
    if (request.keepDetails) {
        details.targetSize = run ? run->targetSize : run.Error().targetSize;
        if (run)
            details.targetMd5 = run->targetMd5;
    }
    entries.reset();

    if (!run) {
        CSearchStop stop;
        stop.status = SearchStatus::RunFailed;
        stop.failure = run.Error();
        // The template's line as the file counts it, for the messages that count so.
        if (stop.failure.code == SearchError::BadFormat)
            stop.failure.formatFileLine = definition.GetFormatFileLine(stop.failure.formatLine);
        stop.details = std::move(details);
        return Failure(std::move(stop));
    }
    return CSearchDone{run->resultText, std::move(details)};
}

SearchStatus StatusOf(const SearchOutcome& outcome) {
    return outcome ? SearchStatus::Ok : outcome.Error().status;
}

const CSearchDetails& DetailsOf(const SearchOutcome& outcome) {
    return outcome ? outcome->details : outcome.Error().details;
}

bool IsCancelled(const SearchOutcome& outcome) {
    return !outcome && outcome.Error().status == SearchStatus::RunFailed &&
           outcome.Error().failure.code == SearchError::Cancelled;
}

std::string OutcomeMessage(const CSearchStop& stop, Language language) {
    switch (stop.status) {
    case SearchStatus::Ok:
        return {};
    case SearchStatus::PathNotFound:
    case SearchStatus::OpenFailed:
        // Paths are UTF-8, shown with their control characters escaped; the message is
        // CP932 until it is shown.
        return FormatMessage(stop.messageId, language,
                             {Utf8ToCp932(PrintableText(stop.path, PrintableForm::Utf8Text))});
    case SearchStatus::BadDefinition:
        return stop.definitionFailure.Message(language);
    case SearchStatus::RunFailed:
        return stop.failure.Text(language);
    }
    return {};
}

std::string OutcomeMessage(const SearchOutcome& outcome, Language language) {
    return outcome ? std::string() : OutcomeMessage(outcome.Error(), language);
}

std::string_view OutcomeCode(const CSearchStop& stop) {
    switch (stop.status) {
    case SearchStatus::Ok:
        return {};
    case SearchStatus::PathNotFound:
    case SearchStatus::OpenFailed:
        return MessageCode(stop.messageId);
    case SearchStatus::BadDefinition:
        return MessageCode(stop.definitionFailure.code == DefinitionError::TooLarge
                               ? MessageId::DefinitionTooLarge
                               : MessageId::BadLine);
    case SearchStatus::RunFailed:
        if (const std::optional<MessageId> id = SearchErrorMessageId(stop.failure.code))
            return MessageCode(*id);
        return {};
    }
    return {};
}

std::string_view OutcomeCode(const SearchOutcome& outcome) {
    return outcome ? std::string_view() : OutcomeCode(outcome.Error());
}
