#include "engine/SearchCommand.h"

#include "definition/Definition.h"
#include "engine/SearchEngine.h"
#include "messages/MessageCatalog.h"
#include "platform/File.h"
#include "platform/PathExists.h"
#include "platform/TextCodec.h"

#include <memory>
#include <optional>

namespace {

// Serves the failures that concern a path. The bad line and the run failure keep their defaults,
// so only the message id and path may be read from such an outcome.
SearchOutcome Stop(SearchStatus status, MessageId id, const std::string& path) {
    SearchOutcome outcome;
    outcome.status = status;
    outcome.messageId = id;
    outcome.path = path;
    return outcome;
}

} // namespace

SearchOutcome RunSearchCommand(const SearchRequest& request) {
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
        SearchOutcome outcome;
        outcome.status = SearchStatus::BadDefinition;
        outcome.definitionFailure = read.Error();
        return outcome;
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
    engine.SetWithheld(request.withheld);
    SearchOutcome outcome;
    const CSearchEngine::CRunResult run =
        engine.Run(std::span<CValueEntry>(entries.get(), static_cast<size_t>(count)), targetFile,
                   request.checkPatterns ? &outcome.findings : nullptr);

    if (request.checkPatterns) {
        outcome.entries.assign(entries.get(), entries.get() + count);
        for (int i = 0; i < count; ++i)
            outcome.entryLines.push_back(definition.GetEntryLine(i));
    }
    if (request.keepDetails) {
        outcome.entries.assign(entries.get(), entries.get() + count);
        outcome.targetSize = run ? run->targetSize : run.Error().targetSize;
        if (run)
            outcome.targetMd5 = run->targetMd5;
    }
    entries.reset();

    if (!run) {
        outcome.status = SearchStatus::RunFailed;
        outcome.failure = run.Error();
        outcome.error = run.Error().code;
        return outcome;
    }
    outcome.status = SearchStatus::Ok;
    outcome.resultText = run->resultText;
    return outcome;
}

std::string OutcomeMessage(const SearchOutcome& outcome, Language language) {
    switch (outcome.status) {
    case SearchStatus::Ok:
        return {};
    case SearchStatus::PathNotFound:
    case SearchStatus::OpenFailed:
        // Paths are UTF-8; the message is CP932 until it is shown.
        return FormatMessage(outcome.messageId, language, {Utf8ToCp932(outcome.path)});
    case SearchStatus::BadDefinition:
        return outcome.definitionFailure.Message(language);
    case SearchStatus::RunFailed:
        return outcome.failure.Text(language);
    }
    return {};
}

std::string_view OutcomeCode(const SearchOutcome& outcome) {
    switch (outcome.status) {
    case SearchStatus::Ok:
        return {};
    case SearchStatus::PathNotFound:
    case SearchStatus::OpenFailed:
        return MessageCode(outcome.messageId);
    case SearchStatus::BadDefinition:
        return MessageCode(outcome.definitionFailure.code == DefinitionError::TooLarge
                               ? MessageId::DefinitionTooLarge
                               : MessageId::BadLine);
    case SearchStatus::RunFailed:
        if (const std::optional<MessageId> id = SearchErrorMessageId(outcome.error))
            return MessageCode(*id);
        return {};
    }
    return {};
}
