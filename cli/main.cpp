// wib2-cli: runs searches from the command line, for scripts and pipelines.
#include "cli/CliOptions.h"
#include "cli/JsonReport.h"
#include "cli/MakeCommand.h"
#include "cli/OutputFile.h"
#include "cli/PatternCheck.h"
#include "cli/PrivateWorkDirectory.h"
#include "cli/TargetHeaders.h"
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

enum ExitStatus {
    EXIT_OK = 0,
    EXIT_FAILED = 1,
    EXIT_BAD_DEFINITION = 2,
    EXIT_NO_FILE = 3,
    EXIT_USAGE = 64,
};

int ExitFor(SearchStatus status) {
    switch (status) {
    case SearchStatus::Ok:
        return EXIT_OK;
    case SearchStatus::PathNotFound:
    case SearchStatus::OpenFailed:
        return EXIT_NO_FILE;
    case SearchStatus::BadDefinition:
        return EXIT_BAD_DEFINITION;
    case SearchStatus::RunFailed:
        return EXIT_FAILED;
    }
    return EXIT_FAILED;
}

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

void ShowMessage(const CCliOptions& options, const std::string& message) {
    WriteStandardError(ForTerminal(options, ToTerminalText(message) + "\n"));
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

int RunJson(const CCliOptions& options) {
    int worst = EXIT_OK;
    std::string lines;
    for (const std::string& target : options.targetPaths) {
        SearchOutcome outcome = Search(options.definitionPath, target, true);
        if (outcome.status != SearchStatus::Ok)
            ShowMessage(options, outcome.message);
        lines += JsonReport(target, outcome, ReadTargetHeaders(target));
        worst = Worst(worst, ExitFor(outcome.status));
    }
    return Emit(options, lines) ? worst : Worst(worst, EXIT_FAILED);
}

int RunCheck(const CCliOptions& options) {
    int worst = EXIT_OK;
    std::string out;
    const bool several = options.targetPaths.size() > 1;
    for (const std::string& target : options.targetPaths) {
        if (several)
            out += "== " + target + "\n";
        CPatternCheck check = CheckPatterns(options.definitionPath, target);
        out += check.report;
        if (check.ready && !check.allFound) {
            worst = Worst(worst, EXIT_FAILED);
            continue;
        }
        SearchOutcome outcome = Search(options.definitionPath, target, false);
        if (outcome.status != SearchStatus::Ok) {
            ShowMessage(options, outcome.message);
            worst = Worst(worst, ExitFor(outcome.status));
            continue;
        }
        out += options.utf8 ? Cp932ToUtf8(outcome.resultText) : outcome.resultText;
        if (!check.allUnique)
            worst = Worst(worst, EXIT_FAILED);
    }
    return Emit(options, out) ? worst : Worst(worst, EXIT_FAILED);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    if (arguments.size() > 1 && arguments[1] == "make")
        return RunMakeCommand(static_cast<int>(arguments.size()) - 1, pointers.data() + 1);

    CCliOptions options;
    std::string error;
    if (!ParseCliOptions(static_cast<int>(arguments.size()), pointers.data(), options, error)) {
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
