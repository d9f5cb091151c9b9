// wib2-cli: runs searches from the command line, for scripts and pipelines.
#include "cli/CliOptions.h"
#include "cli/ExitStatus.h"
#include "cli/JsonReport.h"
#include "cli/MakeCommand.h"
#include "cli/OutputFile.h"
#include "cli/PatternCheck.h"
#include "cli/PrivateWorkDirectory.h"
#include "cli/RepairCommand.h"
#include "cli/TargetBatch.h"
#include "cli/TargetHeaders.h"
#include "cli/TargetList.h"
#include "cli/TerminalText.h"
#include "engine/SearchCommand.h"
#include "platform/CommandLine.h"
#include "platform/ConsoleText.h"
#include "platform/File.h"
#include "platform/StandardStreams.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

// Exit statuses ordered by how bad they are, for several targets.
int Worst(int a, int b) {
    auto rank = [](int status) { return status == EXIT_FAILED ? 1 : status; };
    return rank(a) >= rank(b) ? a : b;
}

// Messages meet the terminal's code page, unless --utf8 asks for UTF-8 throughout.
std::string ForTerminal(const CCliOptions& options, std::string_view utf8) {
    return options.utf8 ? std::string(utf8) : ToConsoleText(utf8);
}

void PrintError(const CCliOptions& options, const std::string& text) {
    WriteStandardError(ForTerminal(options, "wib2-cli: " + text + "\n"));
}

SearchOutcome Search(const std::string& definition, const std::string& target, bool details) {
    CPrivateWorkDirectory workDirectory;
    SearchRequest request;
    request.definitionPath = definition;
    request.targetPath = target;
    request.workFilePath = workDirectory.WorkFilePath();
    request.keepDetails = details;
    return RunSearchCommand(request);
}

bool Emit(const CCliOptions& options, std::string_view bytes) {
    if (options.outputPath.empty()) {
        if (!WriteStandardOutput(bytes)) {
            PrintError(options, "cannot write standard output");
            return false;
        }
        return true;
    }
    std::string error;
    if (!WriteOutputFile(options.outputPath, bytes, error)) {
        PrintError(options, error);
        return false;
    }
    return true;
}

// A message of the system as the terminal shows it, with its line end.
std::string MessageText(const CCliOptions& options, const std::string& message) {
    return ForTerminal(options, ToTerminalText(message) + "\n");
}

void ShowMessage(const CCliOptions& options, const std::string& message) {
    WriteStandardError(MessageText(options, message));
}

int RunPlain(const CCliOptions& options, const std::string& target) {
    SearchOutcome outcome = Search(options.definitionPath, target, false);
    if (outcome.status != SearchStatus::Ok) {
        ShowMessage(options, outcome.message);
        return ExitFor(outcome.status);
    }
    const std::string text =
        options.utf8 ? Cp932ToUtf8(outcome.resultText) : std::move(outcome.resultText);
    return Emit(options, text) ? EXIT_OK : EXIT_FAILED;
}

// Prints the reports in order: the messages each showed, then the first failure that
// stopped one, as a run of the targets one after the other would.
int Finish(const CCliOptions& options, std::vector<CTargetReport>& reports) {
    int worst = EXIT_OK;
    std::string out;
    for (CTargetReport& report : reports) {
        WriteStandardError(report.err);
        if (report.failure)
            std::rethrow_exception(report.failure);
        out += report.out;
        worst = Worst(worst, report.status);
    }
    return Emit(options, out) ? worst : Worst(worst, EXIT_FAILED);
}

int RunJson(const CCliOptions& options) {
    std::vector<CTargetReport> reports =
        RunTargetBatch(options.targetPaths, [&](const std::string& target) {
            CTargetReport report;
            SearchOutcome outcome = Search(options.definitionPath, target, true);
            if (outcome.status != SearchStatus::Ok)
                report.err = MessageText(options, outcome.message);
            report.out = JsonReport(target, outcome, ReadTargetHeaders(target));
            report.status = ExitFor(outcome.status);
            return report;
        });
    return Finish(options, reports);
}

int RunCheck(const CCliOptions& options) {
    const bool several = options.targetPaths.size() > 1;
    std::vector<CTargetReport> reports =
        RunTargetBatch(options.targetPaths, [&](const std::string& target) {
            CTargetReport report;
            if (several)
                report.out += "== " + target + "\n";
            CPatternCheck check = CheckPatterns(options.definitionPath, target);
            report.out += check.report;
            if (check.ready && !check.allFound) {
                report.status = EXIT_FAILED;
                return report;
            }
            SearchOutcome outcome = Search(options.definitionPath, target, false);
            if (outcome.status != SearchStatus::Ok) {
                report.err = MessageText(options, outcome.message);
                report.status = ExitFor(outcome.status);
                return report;
            }
            report.out += options.utf8 ? Cp932ToUtf8(outcome.resultText) : outcome.resultText;
            if (!check.allUnique)
                report.status = EXIT_FAILED;
            return report;
        });
    return Finish(options, reports);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const int count = static_cast<int>(arguments.size());
    if (count > 1 && arguments[1] == "make")
        return RunMakeCommand(count - 1, pointers.data() + 1);
    if (count > 1 && arguments[1] == "repair")
        return RunRepairCommand(count - 1, pointers.data() + 1);
    CCliOptions options;
    std::string error;
    if (!ParseCliOptions(count, pointers.data(), options, error)) {
        PrintError(options, error);
        WriteStandardError(ForTerminal(options, CliUsage()));
        return EXIT_USAGE;
    }
    if (options.help) {
        WriteStandardOutput(ForTerminal(options, CliUsage()));
        return EXIT_OK;
    }
    if (options.version) {
        WriteStandardOutput("wib2 Version 2.0b (" WIB2_VERSION_TEXT ")\n");
        return EXIT_OK;
    }

    try {
        if (!options.targetsFrom.empty()) {
            std::optional<std::vector<std::string>> listed =
                ReadTargetList(options.targetsFrom, options.nulSeparated, error);
            if (!listed) {
                PrintError(options, error);
                return EXIT_NO_FILE;
            }
            options.targetPaths.insert(options.targetPaths.end(), listed->begin(), listed->end());
        }
        if (options.json)
            return RunJson(options);
        if (options.check)
            return RunCheck(options);
        return RunPlain(options, options.targetPaths.front());
    } catch (const CFileException& e) {
        PrintError(options, e.what());
    } catch (const std::bad_alloc&) {
        PrintError(options, "out of memory");
    } catch (const std::exception& e) {
        PrintError(options, e.what());
    }
    return EXIT_FAILED;
}
