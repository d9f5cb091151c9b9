#include "engine/SearchCommand.h"

#include "definition/Definition.h"
#include "engine/SearchEngine.h"
#include "platform/File.h"
#include "platform/PathExists.h"

#include <memory>

// 定義ファイルが見つかりませんでした。パスを指定してください。
const char* const MSG_DEFINITION_NOT_FOUND =
    "\x92\xe8\x8b`\x83t\x83@\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82"
    "\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\x83p\x83X\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4"
    "\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";
// 検索対象が見つかりませんでした。パスを指定してください。
const char* const MSG_TARGET_NOT_FOUND =
    "\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82"
    "\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\x83p\x83X\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad"
    "\x82\xbe\x82\xb3\x82\xa2\x81\x42";
// 定義ファイルを開けませんでした。
const char* const MSG_DEFINITION_NOT_OPENED =
    "\x92\xe8\x8b`\x83t\x83@\x83\x43\x83\x8b\x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5"
    "\x82\xb5\x82\xbd\x81\x42";
// 検索対象を開けませんでした。
const char* const MSG_TARGET_NOT_OPENED =
    "\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5"
    "\x82\xbd\x81\x42";

namespace {

SearchOutcome Stop(SearchStatus status, std::string message) {
    SearchOutcome outcome;
    outcome.status = status;
    outcome.message = std::move(message);
    return outcome;
}

} // namespace

SearchOutcome RunSearchCommand(const SearchRequest& request) {
    if (!PathFileExists(request.definitionPath))
        return Stop(SearchStatus::PathNotFound, MSG_DEFINITION_NOT_FOUND);
    if (!PathFileExists(request.targetPath))
        return Stop(SearchStatus::PathNotFound, MSG_TARGET_NOT_FOUND);

    CFile definitionFile, targetFile;
    if (!definitionFile.Open(request.definitionPath, CFile::modeRead | CFile::shareDenyNone))
        return Stop(SearchStatus::OpenFailed, MSG_DEFINITION_NOT_OPENED);
    if (!targetFile.Open(request.targetPath, CFile::modeRead | CFile::shareDenyNone))
        return Stop(SearchStatus::OpenFailed, MSG_TARGET_NOT_OPENED);
    if (request.onFilesOpened)
        request.onFilesOpened();

    // The definition text ends at the file's first NUL byte.
    CDefinition definition;
    {
        const uint64_t length = definitionFile.GetLength();
        std::string text(static_cast<size_t>(length), '\0');
        definitionFile.Seek(0, CFile::begin);
        text.resize(static_cast<size_t>(definitionFile.Read(text.data(), length)));
        if (const CResult<void, CBadLine> read = definition.Parse(text); !read)
            return Stop(SearchStatus::BadDefinition, read.Error().message);
    }

    const int count = definition.GetEntryCount();
    std::unique_ptr<CValueEntry[]> entries(new CValueEntry[static_cast<size_t>(count)]);
    definition.CopyEntries(entries.get(), count);

    CSearchEngine engine;
    engine.SetFormat(definition.GetFormat());
    engine.SetWorkFilePath(request.workFilePath);
    engine.SetDigestWanted(request.keepDetails);
    const CSearchEngine::CRunResult run =
        engine.Run(std::span<CValueEntry>(entries.get(), static_cast<size_t>(count)), targetFile);

    SearchOutcome outcome;
    if (request.keepDetails) {
        outcome.entries.assign(entries.get(), entries.get() + count);
        outcome.targetSize = run ? run->targetSize : run.Error().targetSize;
        if (run)
            outcome.targetMd5 = run->targetMd5;
    }
    entries.reset();

    if (!run) {
        outcome.status = SearchStatus::RunFailed;
        outcome.message = run.Error().Text();
        outcome.error = run.Error().code;
        return outcome;
    }
    outcome.status = SearchStatus::Ok;
    outcome.resultText = run->resultText;
    return outcome;
}
