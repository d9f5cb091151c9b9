// A whole search as the Search command runs it, from two files on disk. Input: the
// definition text, a NUL byte, then the target's bytes (the definition text ends at
// its first NUL byte anyway). Every outcome must be reported the way the command
// reports it, and no work file may remain.
#include "FuzzSupport.h"

#include "engine/FileSearch.h"
#include "engine/SearchError.h"
#include "tests/support/SearchOutcomeText.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = AsText(data, size);
    const size_t nul = input.find('\0');
    const std::string_view definition = input.substr(0, nul);
    const std::string_view target =
        nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    const std::string& folder = FuzzScratchFolder();
    const std::string definitionPath = folder + "/d.wib", targetPath = folder + "/t.bin";
    const std::string workFolder = folder + "/work";
    WriteWholeFile(definitionPath, definition);
    WriteWholeFile(targetPath, target);
    static const bool made = std::filesystem::create_directory(workFolder);
    FUZZ_CHECK(made);

    SearchRequest request;
    request.definitionPath = definitionPath;
    request.targetPath = targetPath;
    request.workFilePath = workFolder + "/wib.tmp";
    request.keepDetails = size > 0 && (data[size - 1] & 1) != 0;
    const SearchOutcome outcome = RunFileSearch(request);

    FUZZ_CHECK(FolderIsEmpty(workFolder));
    switch (StatusOf(outcome)) {
    case SearchStatus::Ok:
        FUZZ_CHECK(OutcomeMessage(outcome, Language::Japanese).empty());
        FUZZ_CHECK(ResultTextOf(outcome).find('\0') == std::string::npos);
        break;
    case SearchStatus::BadDefinition:
        FUZZ_CHECK(!OutcomeMessage(outcome, Language::Japanese).empty());
        break;
    case SearchStatus::RunFailed: {
        FUZZ_CHECK(ResultTextOf(outcome).empty());
        // The message of its code with a detail, or nothing at all (an entry without TYPE).
        if (outcome.Error().failure.code == SearchError::NoError)
            FUZZ_CHECK(OutcomeMessage(outcome, Language::Japanese).empty());
        else
            FUZZ_CHECK(OutcomeMessage(outcome, Language::Japanese)
                           .starts_with(SearchErrorMessage(outcome.Error().failure.code,
                                                           Language::Japanese)));
        break;
    }
    case SearchStatus::PathNotFound:
    case SearchStatus::OpenFailed:
        FUZZ_CHECK(!"both files exist and are regular");
        break;
    }
    if (request.keepDetails && StatusOf(outcome) == SearchStatus::Ok) {
        FUZZ_CHECK(DetailsOf(outcome).targetSize == target.size());
        FUZZ_CHECK(DetailsOf(outcome).targetMd5.size() == 32);
    }
    return 0;
}
