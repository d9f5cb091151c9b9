#include "cli/SearchCommand.h"

#include "cli/CliOptions.h"
#include "cli/ExitStatus.h"
#include "cli/JsonReport.h"
#include "cli/OutputFile.h"
#include "cli/OutputTarget.h"
#include "cli/PatternCheck.h"
#include "cli/ProcessTarget.h"
#include "cli/ProgressLine.h"
#include "cli/TargetBatch.h"
#include "cli/TargetHeaders.h"
#include "cli/TargetList.h"
#include "emit/EmitFailureText.h"
#include "emit/ValueEmitter.h"
#include "engine/FileSearch.h"
#include "messages/MessageCatalog.h"
#include "platform/PathExists.h"
#include "platform/PrintableText.h"
#include "platform/TextCodec.h"

#include <atomic>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The message about a file that names it, in place of one that may not.
std::optional<MessageId> NamedFileMessage(MessageId id) {
    switch (id) {
    case MessageId::TargetNotFound:
        return MessageId::TargetNotFoundNamed;
    case MessageId::TargetNotOpened:
        return MessageId::TargetNotOpenedNamed;
    case MessageId::DefinitionNotFound:
        return MessageId::DefinitionNotFoundNamed;
    case MessageId::DefinitionNotOpened:
        return MessageId::DefinitionNotOpenedNamed;
    default:
        return std::nullopt;
    }
}

// Exit statuses ordered by how bad they are, for several targets.
int Worst(int a, int b) {
    auto rank = [](int status) { return status == EXIT_FAILED ? 1 : status; };
    return rank(a) >= rank(b) ? a : b;
}

// What the command line's search of its targets works with: the options and the terminal.
struct CCliSearch {
    const CCliOptions& options;
    const CTerminal& terminal;
    const CProcessTarget* process = nullptr; // with --pid, the module read as the target

    // What the target is called in reports: a process's module by its path.
    std::string TargetName(const std::string& target) const {
        return process ? process->Module().path : target;
    }

    // With one target the bytes of it read show as progress; several show as targets
    // done (RunBatch).
    SearchOutcome Search(const std::string& target, SearchRequest request) const {
        request.definitionPath = options.definitionPath;
        request.targetPath = target;
        if (process)
            request.unreadable = process->Unreadable();
        request.workFilePath.clear(); // each run its own, in no folder
        request.reading = options.reading;
        if (options.targetPaths.size() > 1)
            return RunFileSearch(request);
        // The label only where progress shows: phrasing it loads the text converter, a
        // fixed cost that a search of a small target feels.
        CProgressLine progress(
            terminal,
            terminal.ShowsProgress()
                ? terminal.Phrase(MessageId::ProgressSearching,
                                  {PrintableText(TargetName(target), PrintableForm::Utf8Text)})
                : std::string(),
            "MiB");
        CSearchControl control(
            [&progress](uint64_t done, uint64_t total) { progress.Update(done, total); });
        request.control = &control;
        return RunFileSearch(request);
    }

    // The batch of targets, with the targets done as progress.
    std::vector<CTargetReport> RunBatch(
        const std::function<CTargetReport(size_t index, const std::string& target)>& work) const {
        CProgressLine progress(terminal, terminal.Phrase(MessageId::ProgressSearchingTargets),
                               terminal.Phrase(MessageId::UnitTargets));
        std::atomic<uint64_t> done{0};
        const uint64_t total = options.targetPaths.size();
        return RunTargetBatch(options.targetPaths, [&](size_t index, const std::string& target) {
            CTargetReport report = work(index, target);
            if (total > 1)
                progress.Update(++done, total);
            return report;
        });
    }

    bool Emit(std::string_view bytes) const {
        if (options.outputPath.empty()) {
            if (!terminal.OutputBytes(bytes)) {
                terminal.Error(MessageId::OutputNotWritten);
                return false;
            }
            return true;
        }
        if (const CFileWriteResult written = WriteOutputFile(options.outputPath, bytes); !written) {
            terminal.Error(FileWriteFailureText(written.Error(), terminal));
            return false;
        }
        return true;
    }

    std::string Result(std::string text) const {
        return options.utf8 ? Cp932ToUtf8(text) : std::move(text);
    }

    // The message of a failed search. Of several targets each message names its file:
    // the Japanese texts of the search as the dialog shows them name none.
    // The warning about a definition line that is not code page 932, or nothing: on
    // standard error, so that the result stays as it is.
    std::string Warning(const SearchOutcome& outcome) const {
        const int line = DetailsOf(outcome).notCp932Line;
        if (line == 0)
            return {};
        return terminal.SystemMessage(FormatMessage(
            MessageId::DefinitionNotCp932, terminal.MessageLanguage(), {std::to_string(line)}));
    }

    std::string FailureMessage(const CSearchStop& stop) const {
        const Language language = terminal.MessageLanguage();
        if (options.targetPaths.size() > 1) {
            if (std::optional<MessageId> named = NamedFileMessage(stop.messageId);
                named && (stop.status == SearchStatus::PathNotFound ||
                          stop.status == SearchStatus::OpenFailed))
                return terminal.SystemMessage(FormatMessage(
                    *named, language,
                    {Utf8ToCp932(PrintableText(stop.path, PrintableForm::Utf8Text))}));
        }
        return terminal.SystemMessage(OutcomeMessage(stop, language));
    }
};

int RunPlain(const CCliSearch& run) {
    SearchOutcome outcome = run.Search(run.options.targetPaths.front(), {});
    run.terminal.ErrorBytes(run.Warning(outcome));
    if (!outcome) {
        run.terminal.ErrorBytes(run.FailureMessage(outcome.Error()));
        return ExitFor(outcome.Error().status);
    }
    return run.Emit(run.Result(std::move(outcome->resultText))) ? EXIT_OK : EXIT_FAILED;
}

// Prints the reports in order: the messages each showed, then the first failure that
// stopped one, as a run of the targets one after the other would.
int Finish(const CCliSearch& run, std::vector<CTargetReport>& reports) {
    int worst = EXIT_OK;
    std::string out;
    for (CTargetReport& report : reports) {
        run.terminal.ErrorBytes(report.err);
        if (report.failure)
            std::rethrow_exception(report.failure);
        out += report.out;
        worst = Worst(worst, report.status);
    }
    return run.Emit(out) ? worst : Worst(worst, EXIT_FAILED);
}

// Whether --emit writes one file per target into the folder of -o.
bool EmitsFolder(const CCliOptions& options) {
    return options.emit && (options.targetPaths.size() > 1 || !options.targetsFrom.empty());
}

// The file of one target's values in the folder of -o: the target's file name and the
// format's extension.
std::string EmittedFileName(const CCliOptions& options, const std::string& target) {
    const size_t slash = target.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return name + "." + std::string(EmitFormatName(*options.emit));
}

std::string EmittedFilePath(const CCliOptions& options, const std::string& target) {
    std::string folder = options.outputPath;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder.push_back('/');
    return folder + EmittedFileName(options, target);
}

// One target's values in the format of --emit: the text, or the message that says why
// there is none and the exit status.
CTargetReport EmitTarget(const CCliSearch& run, const std::string& target) {
    CTargetReport report;
    SearchRequest request;
    request.keepDetails = true;
    SearchOutcome outcome = run.Search(target, std::move(request));
    report.err += run.Warning(outcome);
    const Language language = run.terminal.MessageLanguage();
    if (!outcome) {
        report.err += run.FailureMessage(outcome.Error());
        report.status = ExitFor(outcome.Error().status);
        return report;
    }
    const CSearchDetails& details = outcome->details;
    CEmitInput input;
    input.nameSpace = run.options.nameSpace.empty()
                          ? EmitNamespaceFromPath(run.options.definitionPath)
                          : run.options.nameSpace;
    input.definitionPath = run.options.definitionPath;
    input.targetName = run.TargetName(target);
    input.targetSize = details.targetSize;
    input.targetMd5 = details.targetMd5;
    for (const CValueEntry& entry : details.entries)
        input.values.push_back({entry.GetName(), entry.GetValue()});
    CResult<std::string, CEmitFailure> text = EmitValues(*run.options.emit, input);
    if (!text) {
        report.err += run.terminal.SystemMessage(EmitFailureText(text.Error(), language));
        report.status = EXIT_FAILED;
        return report;
    }
    report.out = std::move(*text);
    return report;
}

int RunEmit(const CCliSearch& run) {
    const std::vector<std::string>& targets = run.options.targetPaths;
    if (!EmitsFolder(run.options)) {
        CTargetReport report = EmitTarget(run, targets.front());
        run.terminal.ErrorBytes(report.err);
        if (report.status != EXIT_OK)
            return report.status;
        return run.Emit(report.out) ? EXIT_OK : EXIT_FAILED;
    }
    // One file per target in the folder of -o, each written whole or not at all.
    std::vector<CTargetReport> reports = run.RunBatch([&](size_t, const std::string& target) {
        CTargetReport report = EmitTarget(run, target);
        if (report.status != EXIT_OK)
            return report;
        if (const CFileWriteResult written =
                WriteOutputFile(EmittedFilePath(run.options, target), report.out);
            !written) {
            report.err += run.terminal.Text(
                "wib2-cli: " + FileWriteFailureText(written.Error(), run.terminal) + "\n");
            report.status = EXIT_FAILED;
        }
        report.out.clear();
        return report;
    });
    int worst = EXIT_OK;
    for (CTargetReport& report : reports) {
        run.terminal.ErrorBytes(report.err);
        worst = Worst(worst, report.status);
    }
    return worst;
}

// With several targets --emit writes a file per target: the reason to refuse a folder
// that is none, or two targets that would write the same file.
std::optional<CUsageError> EmitFolderRefused(const CCliOptions& options) {
    if (!EmitsFolder(options))
        return std::nullopt;
    if (!PathIsFolder(options.outputPath))
        return CUsageError{MessageId::EmitOutputNotFolder, {options.outputPath}};
    std::map<std::string, const std::string*> names;
    for (const std::string& target : options.targetPaths) {
        const auto [at, added] = names.emplace(EmittedFileName(options, target), &target);
        if (!added)
            return CUsageError{MessageId::EmitTargetsClash, {*at->second, target, at->first}};
    }
    return std::nullopt;
}

int RunJson(const CCliSearch& run) {
    std::vector<CTargetReport> reports = run.RunBatch([&](size_t, const std::string& target) {
        CTargetReport report;
        SearchRequest request;
        request.keepDetails = true;
        request.nearestWanted = true;
        CExecutableImage headers;
        request.onTargetOpened = [&](CFile& file) {
            if (CResult<CExecutableImage, CImageFailure> loaded =
                    LoadTargetHeaders(file, run.options.reading))
                headers = std::move(*loaded);
        };
        SearchOutcome outcome = run.Search(target, std::move(request));
        report.err += run.Warning(outcome);
        if (!outcome)
            report.err += run.FailureMessage(outcome.Error());
        std::optional<CJsonProcess> process;
        if (run.process)
            process = CJsonProcess{run.process->Pid(), run.process->Module().base,
                                   run.process->UnreadableBytes()};
        report.out = JsonReport(run.TargetName(target), outcome, run.terminal.MessageLanguage(),
                                headers, process);
        report.status = ExitFor(StatusOf(outcome));
        return report;
    });
    return Finish(run, reports);
}

int RunCheck(const CCliSearch& run) {
    const bool several = run.options.targetPaths.size() > 1;
    std::vector<CTargetReport> reports = run.RunBatch([&](size_t, const std::string& target) {
        CTargetReport report;
        if (several)
            report.out += "== " + PrintableText(target, PrintableForm::Utf8Text) + "\n";
        if (run.process)
            report.out += run.terminal.Phrase(MessageId::UnreadableBytes,
                                              {std::to_string(run.process->UnreadableBytes())}) +
                          "\n";
        // One search, which checks the patterns as it finds them.
        SearchRequest request;
        request.checkPatterns = true;
        CResult<CExecutableImage, CImageFailure> headers = CExecutableImage();
        request.onTargetOpened = [&](CFile& file) {
            headers = LoadTargetHeaders(file, run.options.reading);
        };
        SearchOutcome outcome = run.Search(target, std::move(request));
        report.err += run.Warning(outcome);
        const CPatternCheck check = CheckReport(outcome, headers, run.terminal.MessageLanguage());
        report.out += check.report;
        if (!check.allFound) {
            report.status = EXIT_FAILED;
            return report;
        }
        if (!outcome) {
            report.err += run.FailureMessage(outcome.Error());
            report.status = ExitFor(outcome.Error().status);
            return report;
        }
        report.out += run.Result(std::move(outcome->resultText));
        if (!check.allUnique || !check.allExpected)
            report.status = EXIT_FAILED;
        return report;
    });
    return Finish(run, reports);
}

CCommandResult RunSearch(const CParsedArguments& arguments, const CTerminal& terminal) {
    CResult<CCliOptions, CUsageError> read = ReadCliOptions(arguments);
    if (!read)
        return Failure(read.Error());
    CCliOptions& options = *read;
    if (!options.targetsFrom.empty()) {
        CResult<std::vector<std::string>, CTargetListFailure> listed =
            ReadTargetList(options.targetsFrom, options.nulSeparated);
        if (!listed) {
            terminal.Error(TargetListFailureText(listed.Error(), terminal));
            return EXIT_NO_FILE;
        }
        options.targetPaths.insert(options.targetPaths.end(), listed->begin(), listed->end());
    }
    if (options.emit) {
        if (std::optional<CUsageError> refused = EmitFolderRefused(options))
            return Failure(*refused);
    }
    if (!options.outputPath.empty() && !EmitsFolder(options)) {
        std::vector<CNamedInput> inputs = {
            {MessageId::OutputNamesDefinition, &options.definitionPath}};
        if (!options.targetsFrom.empty() && options.targetsFrom != "-")
            inputs.push_back({MessageId::OutputNamesTargetList, &options.targetsFrom});
        for (const std::string& target : options.targetPaths)
            inputs.push_back({MessageId::OutputNamesTarget, &target});
        if (std::optional<CUsageError> refused = OutputOverwritesInput(options.outputPath, inputs))
            return Failure(*refused);
    }
    if (EmitsFolder(options)) {
        std::vector<CNamedInput> inputs = {
            {MessageId::OutputNamesDefinition, &options.definitionPath}};
        for (const std::string& target : options.targetPaths)
            inputs.push_back({MessageId::OutputNamesTarget, &target});
        for (const std::string& target : options.targetPaths) {
            if (std::optional<CUsageError> refused =
                    OutputOverwritesInput(EmittedFilePath(options, target), inputs))
                return Failure(*refused);
        }
    }
    // A running process's module is read once, into a file that the search reads as a
    // memory dump at the module's load address.
    std::optional<CProcessTarget> process;
    if (options.process.pid) {
        CResult<CProcessTarget, int> opened = CProcessTarget::Open(options.process, terminal);
        if (!opened)
            return opened.Error();
        process.emplace(std::move(*opened));
        options.targetPaths = {process->Path()};
        options.reading = process->Reading();
    }
    const CCliSearch run{options, terminal, process ? &*process : nullptr};
    if (options.emit)
        return RunEmit(run);
    if (options.json)
        return RunJson(run);
    if (options.check)
        return RunCheck(run);
    return RunPlain(run);
}

} // namespace

const CCommand& SearchCommand() {
    static const CCommand command{"", CliOptionSpecs(), CliUsage, RunSearch};
    return command;
}
