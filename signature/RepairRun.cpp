#include "signature/RepairRun.h"

#include "definition/DefinitionFile.h"
#include "definition/TextRules.h"
#include "definition/ValueLineRewrite.h"
#include "platform/File.h"
#include "platform/PathExists.h"
#include "platform/ReplaceFileContents.h"
#include "signature/RepairedDefinition.h"
#include "signature/SignatureMaker.h"

#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

Failure<CRepairRunFailure> RunFailure(RepairRunError error, std::string path = {},
                                      std::string detail = {}) {
    CRepairRunFailure failure;
    failure.error = error;
    failure.path = std::move(path);
    failure.detail = std::move(detail);
    return Failure(std::move(failure));
}

// A search that keeps the entries' values; for the new build (withheld given) one that
// goes on past the entries that fail, so that every value that can be had is shown.
SearchOutcome Search(const RepairRunRequest& request, const std::string& definition,
                     const std::string& target, RepairPhase phase,
                     const std::vector<std::string>* withheld = nullptr) {
    SearchRequest search;
    search.definitionPath = definition;
    search.targetPath = target;
    search.workFilePath = request.workFilePath;
    search.keepDetails = true;
    const bool isNew = phase == RepairPhase::SearchingNew;
    search.reading = isNew && request.newReading ? *request.newReading : request.reading;
    if (isNew)
        search.unreadable = request.newUnreadable;
    if (withheld) {
        search.keepGoing = true;
        search.withheld = *withheld;
    }
    CRepairControl* outer = request.control;
    CSearchControl* self = nullptr;
    CSearchControl control([outer, phase, &self](uint64_t done, uint64_t total) {
        if (!outer)
            return;
        outer->Report(phase, done, total);
        if (outer->IsCancelled())
            self->Cancel();
    });
    self = &control;
    if (outer && outer->IsCancelled())
        control.Cancel();
    search.control = &control;
    return RunFileSearch(search);
}

// The constant k of an expression "name+k" (white space aside, k decimal or 0x hex).
std::optional<uint64_t> ConstantPast(std::string_view text, const std::string& name) {
    auto skip = [&text] {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
    };
    skip();
    if (text.size() <= name.size() ||
        !EqualsIgnoreCase(std::string(text.substr(0, name.size())), name))
        return std::nullopt;
    text.remove_prefix(name.size());
    skip();
    if (text.empty() || text.front() != '+')
        return std::nullopt;
    text.remove_prefix(1);
    skip();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    uint64_t k = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : 99;
        if (digit >= base)
            return std::nullopt;
        k = k * base + static_cast<uint64_t>(digit);
    }
    return k;
}

// The PATTERN entries the engine ran, the first of each name.
std::vector<CRepairRequest> PatternRequests(const std::vector<CValueEntry>& entries, int syntax) {
    std::vector<CRepairRequest> requests;
    for (const CValueEntry& entry : entries) {
        if (entry.GetType() != EntryType::PATTERN || !entry.IsResolved())
            continue;
        bool first = true;
        for (const CRepairRequest& earlier : requests)
            first = first && !EqualsIgnoreCase(earlier.name, entry.GetName());
        if (first)
            requests.push_back({entry.GetName(), entry.GetText(), entry.GetStart(),
                                entry.IsForward(), entry.GetValue(), syntax >= 2, entry.GetMask(),
                                entry.GetSection()});
    }
    // A pattern that starts before its place, as make writes it: NAME_Match, and NAME its
    // match and a constant, the place the entry stands for.
    constexpr std::string_view MATCH = "_Match";
    for (CRepairRequest& request : requests) {
        const std::string& name = request.name;
        if (name.size() <= MATCH.size() ||
            !EqualsIgnoreCase(std::string_view(name).substr(name.size() - MATCH.size()), MATCH))
            continue;
        const std::string_view place = std::string_view(name).substr(0, name.size() - MATCH.size());
        for (const CValueEntry& entry : entries) {
            if (entry.GetType() != EntryType::VALUE || !entry.IsResolved() ||
                !EqualsIgnoreCase(entry.GetName(), place))
                continue;
            if (ConstantPast(entry.GetText(), name) && entry.GetValue() >= request.oldOffset) {
                request.valueName = entry.GetName();
                request.valueOffset = entry.GetValue();
            }
            break;
        }
    }
    return requests;
}

// The entries not repaired: their old patterns may still match in the new build, but
// at a place that is not certain, so neither they nor what is computed from them get a
// value there.
std::vector<std::string> NotRepairedNames(const std::vector<CRepairResult>& results) {
    std::vector<std::string> names;
    for (const CRepairResult& result : results) {
        if (result.status == RepairStatus::NotRepaired)
            names.push_back(result.name);
    }
    return names;
}

bool Cancelled(const RepairRunRequest& request) {
    return request.control && request.control->IsCancelled();
}

} // namespace

bool CRepairRun::AllRepaired() const {
    for (const CRepairResult& result : results) {
        if (result.status == RepairStatus::NotRepaired)
            return false;
    }
    return true;
}

CResult<CRepairRun, CRepairRunFailure> RunRepair(const RepairRunRequest& request) {
    for (const std::string* path :
         {&request.definitionPath, &request.oldBuildPath, &request.newBuildPath}) {
        if (!PathFileExists(*path)) {
            Failure<CRepairRunFailure> failure = RunFailure(RepairRunError::FileNotFound, *path);
            failure.error.definition = path == &request.definitionPath;
            return failure;
        }
    }
    CRepairRun run;
    SearchOutcome before =
        Search(request, request.definitionPath, request.oldBuildPath, RepairPhase::SearchingOld);
    if (Cancelled(request))
        return RunFailure(RepairRunError::Cancelled);
    if (!before) {
        CRepairRunFailure failure;
        failure.error = RepairRunError::OldSearchFailed;
        failure.path = request.oldBuildPath;
        failure.search = before.Error();
        return Failure(std::move(failure));
    }
    run.oldEntries = std::move(before->details.entries);
    run.syntax = before->details.syntax;
    run.oldBuild = std::make_unique<CLoadedBuild>();
    run.newBuild = std::make_unique<CLoadedBuild>();
    const CImageReading& newReading = request.newReading ? *request.newReading : request.reading;
    for (auto [path, build, reading] :
         {std::tuple{&request.oldBuildPath, run.oldBuild.get(), &request.reading},
          {&request.newBuildPath, run.newBuild.get(), &newReading}}) {
        if (auto loaded = build->Load(*path, *reading); !loaded) {
            CRepairRunFailure failure;
            failure.error = RepairRunError::BuildNotLoaded;
            failure.path = *path;
            failure.load = loaded.Error();
            return Failure(std::move(failure));
        }
    }
    const CExecutableImage& oldImage = run.oldBuild->image;
    const CExecutableImage& newImage = run.newBuild->image;
    if (oldImage.IsMapped() != newImage.IsMapped()) {
        const bool oldRaw = !oldImage.IsMapped();
        Failure<CRepairRunFailure> failure = RunFailure(
            RepairRunError::NotAnImage, oldRaw ? request.oldBuildPath : request.newBuildPath);
        failure.error.buildSize = (oldRaw ? oldImage : newImage).FileSize();
        return failure;
    }
    CRepairOptions options;
    options.minConfidence = request.minConfidence;
    options.arch = ArchOfImage(oldImage);
    if (options.arch != ArchOfImage(newImage))
        return RunFailure(RepairRunError::DifferentMachines);
    CRepairControl* control = request.control;
    if (control) {
        options.progress = [control](size_t done, size_t total) {
            control->Report(RepairPhase::Repairing, done, total);
        };
        options.cancelled = [control] { return control->IsCancelled(); };
    }
    const std::vector<CRepairRequest> requests = PatternRequests(run.oldEntries, run.syntax);
    run.results = RepairPatterns(run.oldBuild->view, run.newBuild->view, requests, options);
    if (Cancelled(request))
        return RunFailure(RepairRunError::Cancelled);

    CFile definitionFile;
    if (!definitionFile.Open(request.definitionPath, CFile::modeRead | CFile::shareDenyNone)) {
        Failure<CRepairRunFailure> failure =
            RunFailure(RepairRunError::FileNotOpened, request.definitionPath);
        failure.error.definition = true;
        return failure;
    }
    // Read again, as the search read it, to be rewritten; it worked on the old build a
    // moment ago, and fails as a search of it would if it changed since.
    CResult<CDefinitionFile, CDefinitionFailure> read = ReadDefinition(definitionFile);
    if (!read) {
        CRepairRunFailure failure;
        failure.error = RepairRunError::OldSearchFailed;
        failure.path = request.oldBuildPath;
        failure.search.status = SearchStatus::BadDefinition;
        failure.search.definitionFailure = read.Error();
        return Failure(std::move(failure));
    }
    const std::string& text = read->text;
    std::string missing;
    run.repairedText =
        RewriteRepairedDefinition(text, requests, run.results, missing, ReplaceEntryValues);
    if (!missing.empty())
        return RunFailure(RepairRunError::NoValueLine, {}, missing);

    // The repaired definition on the new build, for the new values.
    const std::string staged = request.workFilePath + ".wib";
    if (const CFileWriteResult staging = ReplaceFileContents(staged, run.repairedText); !staging) {
        Failure<CRepairRunFailure> failure = RunFailure(RepairRunError::StagingFailed, staged);
        failure.error.staging = staging.Error();
        return failure;
    }
    // The staged file goes with the caller's work folder.
    const std::vector<std::string> withheld = NotRepairedNames(run.results);
    run.after = Search(request, staged, request.newBuildPath, RepairPhase::SearchingNew, &withheld);
    if (Cancelled(request))
        return RunFailure(RepairRunError::Cancelled);
    return run;
}
