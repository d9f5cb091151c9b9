#include "cli/RepairCommand.h"
#include "cli/ExitStatus.h"
#include "cli/LoadedBuild.h"
#include "cli/Subcommand.h"

#include "cli/OutputFile.h"
#include "cli/PrivateWorkDirectory.h"
#include "cli/RepairReport.h"
#include "cli/TerminalText.h"
#include "definition/TextRules.h"
#include "definition/ValueLineRewrite.h"
#include "engine/SearchCommand.h"
#include "platform/File.h"
#include "platform/PathExists.h"
#include "platform/ReplaceFileContents.h"
#include "platform/StandardStreams.h"
#include "signature/CallIndex.h"
#include "signature/DefinitionRepair.h"
#include "signature/PairIndex.h"
#include "signature/RepairedDefinition.h"
#include "signature/SignatureMaker.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* RepairUsage() {
    return "Usage: wib2-cli repair [OPTIONS] DEFINITION OLD_BUILD NEW_BUILD\n"
           "\n"
           "For a definition that works on OLD_BUILD: finds the places its PATTERN entries\n"
           "find there again in NEW_BUILD, makes new patterns for those that moved or\n"
           "changed, and reports each entry with its old and new value.\n"
           "\n"
           "Options:\n"
           "  -o NEW_DEFINITION     write the repaired definition (only VALUE lines of\n"
           "                        repaired entries change)\n"
           "  --json                one JSON object per line and entry\n"
           "  --min-confidence X    below this (0 to 1, default 0.76) an entry is not repaired\n"
           "  -h, --help            show this help\n"
           "\n"
           "Exit status: 0 every entry kept or repaired, 1 an entry not repaired or a run\n"
           "             failed, 2 a bad line in the definition, 3 missing or unopenable\n"
           "             file, 64 usage error.\n";
}

struct CRepairCommandOptions {
    std::string definition;
    std::string oldBuild;
    std::string newBuild;
    std::string output;
    bool json = false;
    bool help = false;
    double minConfidence = 0.76;
};

bool ParseRepairOptions(int argc, char** argv, CRepairCommandOptions& options, std::string& error) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.empty() || arg[0] != '-') {
            positional.emplace_back(arg);
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "-o" || arg == "--min-confidence") {
            if (i + 1 >= argc) {
                error = "option " + std::string(arg) + " needs a value";
                return false;
            }
            const std::string value = argv[++i];
            if (arg == "-o") {
                options.output = value;
                continue;
            }
            char* end = nullptr;
            options.minConfidence = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(options.minConfidence >= 0) ||
                options.minConfidence > 1) {
                error = "--min-confidence takes a number from 0 to 1";
                return false;
            }
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
    }
    if (options.help)
        return true;
    if (positional.size() != 3) {
        error = "repair needs a definition, the old build and the new build";
        return false;
    }
    options.definition = positional[0];
    options.oldBuild = positional[1];
    options.newBuild = positional[2];
    return true;
}

SearchOutcome Search(const std::string& definition, const std::string& target,
                     const CPrivateWorkDirectory& work) {
    SearchRequest request;
    request.definitionPath = definition;
    request.targetPath = target;
    request.workFilePath = work.WorkFilePath();
    request.keepDetails = true;
    return RunSearchCommand(request);
}

// The PATTERN entries the engine ran, the first of each name.
std::vector<CRepairRequest> PatternRequests(const std::vector<CValueEntry>& entries) {
    std::vector<CRepairRequest> requests;
    for (const CValueEntry& entry : entries) {
        if (entry.GetType() != EntryType::PATTERN || !entry.IsResolved())
            continue;
        bool first = true;
        for (const CRepairRequest& earlier : requests)
            first = first && !EqualsIgnoreCase(earlier.name, entry.GetName());
        if (first)
            requests.push_back({entry.GetName(), entry.GetText(), entry.GetStart(),
                                entry.IsForward(), entry.GetValue()});
    }
    return requests;
}

int Run(const CRepairCommandOptions& options) {
    for (const std::string& path : {options.definition, options.oldBuild, options.newBuild}) {
        if (!PathFileExists(path)) {
            PrintCommandError("cannot open " + path);
            return EXIT_NO_FILE;
        }
    }
    CPrivateWorkDirectory work;
    SearchOutcome before = Search(options.definition, options.oldBuild, work);
    if (before.status != SearchStatus::Ok) {
        PrintCommandError("the definition does not work on the old build " + options.oldBuild +
                          ", so there is nothing to repair from:");
        WriteStandardError(ToTerminalText(before.message) + "\n");
        return ExitFor(before.status);
    }
    std::string loadError;
    CLoadedBuild oldBuild, newBuild;
    if (int status = LoadBuild(options.oldBuild, oldBuild, loadError)) {
        PrintCommandError(loadError);
        return status;
    }
    if (int status = LoadBuild(options.newBuild, newBuild, loadError)) {
        PrintCommandError(loadError);
        return status;
    }

    CRepairOptions repair;
    repair.minConfidence = options.minConfidence;
    repair.arch = ArchOfImage(oldBuild.image);
    if (repair.arch != ArchOfImage(newBuild.image)) {
        PrintCommandError("the two builds are for different machines");
        return EXIT_FAILED;
    }
    const std::vector<CRepairRequest> requests = PatternRequests(before.entries);
    std::vector<CRepairResult> results =
        RepairPatterns(oldBuild.view, newBuild.view, requests, repair);

    CFile definitionFile;
    if (!definitionFile.Open(options.definition, CFile::modeRead | CFile::shareDenyNone)) {
        PrintCommandError("cannot open " + options.definition);
        return EXIT_NO_FILE;
    }
    const std::vector<unsigned char> original = definitionFile.ReadWhole();
    const std::string text(original.begin(), original.end());
    std::string missing;
    const std::string repaired =
        RewriteRepairedDefinition(text, requests, results, missing, ReplaceEntryValues);
    bool allRepaired = true;
    for (const CRepairResult& result : results)
        allRepaired = allRepaired && result.status != RepairStatus::NotRepaired;
    if (!missing.empty()) {
        PrintCommandError("no VALUE line found for " + missing);
        return EXIT_FAILED;
    }

    // The repaired definition on the new build, for the new values.
    const std::string staged = work.WorkFilePath() + ".wib";
    if (std::optional<std::string> failure = ReplaceFileContents(staged, repaired)) {
        PrintCommandError(*failure);
        return EXIT_FAILED;
    }
    SearchOutcome after = Search(staged, options.newBuild, work);
    std::remove(staged.c_str());

    CRepairReportInput report{&before.entries, after.entries.empty() ? nullptr : &after.entries,
                              &results, &oldBuild.image, &newBuild.image};
    if (!WriteStandardOutput(options.json ? RepairReportJson(report) : RepairReportText(report))) {
        PrintCommandError("cannot write standard output");
        return EXIT_FAILED;
    }
    if (after.status != SearchStatus::Ok)
        PrintCommandError("the repaired definition fails on the new build: " +
                          ToTerminalText(after.message));
    if (!options.output.empty()) {
        std::string error;
        if (!WriteOutputFile(options.output, repaired, error)) {
            PrintCommandError(error);
            return EXIT_FAILED;
        }
    }
    return allRepaired && after.status == SearchStatus::Ok ? EXIT_OK : EXIT_FAILED;
}

} // namespace

int RunRepairCommand(int argc, char** argv) {
    return RunSubcommand(argc, argv, ParseRepairOptions, RepairUsage, Run);
}
