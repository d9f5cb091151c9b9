/*
 * Carries a definition over from one build to the next. RunRepair turns the parsed arguments into
 * options and hands them to Run, which does the work in a fixed order. The definition is first
 * searched on the old build, and the places found there become the requests for RepairPatterns,
 * which compares the two loaded builds. Its results are written into a copy of the definition's
 * text, and that copy is searched on the new build to get the new values. The two searches run one
 * after the other and share one private work folder.
 */
#include "cli/RepairCommand.h"
#include "cli/Command.h"
#include "cli/ExitStatus.h"
#include "cli/LoadedBuild.h"
#include "cli/TargetHeaders.h"

#include "cli/OutputFile.h"
#include "cli/OutputTarget.h"
#include "cli/PrivateWorkDirectory.h"
#include "cli/ProgressLine.h"
#include "cli/RepairReport.h"
#include "cli/TerminalText.h"
#include "definition/TextRules.h"
#include "definition/ValueLineRewrite.h"
#include "engine/SearchCommand.h"
#include "messages/MessageCatalog.h"
#include "platform/File.h"
#include "platform/PathExists.h"
#include "platform/ReplaceFileContents.h"
#include "signature/CallIndex.h"
#include "signature/DefinitionRepair.h"
#include "signature/PairIndex.h"
#include "signature/RepairedDefinition.h"
#include "signature/SignatureMaker.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The default confidence and the exit statuses are written out by hand here, so a change to
// CRepairCommandOptions or to the returns of Run has to be made in this text too.
const char* RepairUsage() {
    return "Usage: wib2-cli repair [OPTIONS] DEFINITION OLD_BUILD NEW_BUILD\n"
           "\n"
           "For a definition that works on OLD_BUILD: finds the places its PATTERN entries\n"
           "find there again in NEW_BUILD, makes new patterns for those that moved or\n"
           "changed, and reports each entry with its old and new value.\n"
           "\n"
           "Options:\n"
           "  -o NEW_DEFINITION, --output NEW_DEFINITION\n"
           "                        write the repaired definition (only VALUE lines of\n"
           "                        repaired entries change; never one of the builds)\n"
           "  --json                one JSON object per line and entry\n"
           "  --min-confidence X    below this (0 to 1, default 0.76) an entry is not repaired\n"
           "  --mapped              both builds are memory dumps, their sections at their\n"
           "                        RVAs (file offset = RVA)\n"
           "  --base ADDRESS        with --mapped, the image base both dumps were loaded at,\n"
           "                        in place of the one their headers give\n"
           "  --utf8                write the report and messages in UTF-8 whatever the\n"
           "                        console's code page\n"
           "  -q, --quiet           no progress on standard error\n"
           "  -h, --help            show this help\n"
           "\n"
           "Exit status: 0 every entry kept or repaired, 1 an entry not repaired or a run\n"
           "             failed, 2 a bad line in the definition, 3 missing or unopenable\n"
           "             file, 64 usage error, 70 internal error.\n";
}

// An empty output means that no definition is written and the run only reports.
struct CRepairCommandOptions {
    std::string definition;
    std::string oldBuild;
    std::string newBuild;
    std::string output;
    bool json = false;
    double minConfidence = 0.76;
    CImageReading reading;
};

// These ids link a row of REPAIR_OPTIONS to its case in ReadRepairOptions; a new option needs an
// id, a row, a case and a line in the usage text.
enum RepairOption {
    OPTION_OUTPUT,
    OPTION_JSON,
    OPTION_MIN_CONFIDENCE,
    OPTION_MAPPED,
    OPTION_BASE,
};

const COptionSpec REPAIR_OPTIONS[] = {
    {OPTION_OUTPUT, 'o', "output", "a value"},
    {OPTION_JSON, 0, "json", nullptr},
    {OPTION_MIN_CONFIDENCE, 0, "min-confidence", "a value"},
    {OPTION_MAPPED, 0, "mapped", nullptr},
    {OPTION_BASE, 0, "base", "a value"},
};

// Goes through the options in the order given, so a later --output or --min-confidence replaces an
// earlier one. Checks that involve more than one argument wait until after the loop, which makes
// the order on the command line irrelevant to them.
CResult<CRepairCommandOptions, std::string> ReadRepairOptions(const CParsedArguments& arguments) {
    CRepairCommandOptions options;
    bool mapped = false;
    // Null means that --base was not given. Otherwise it points into arguments, which outlives
    // this call.
    const std::string* base = nullptr;
    for (const CGivenOption& given : arguments.options) {
        switch (given.spec->id) {
        case OPTION_JSON:
            options.json = true;
            break;
        case OPTION_MAPPED:
            mapped = true;
            break;
        case OPTION_BASE:
            base = &given.value;
            break;
        case OPTION_OUTPUT:
            options.output = given.value;
            break;
        case OPTION_MIN_CONFIDENCE: {
            char* end = nullptr;
            options.minConfidence = std::strtod(given.value.c_str(), &end);
            // The whole value must be a number: "0.8x" stops at the x and is refused. The test is
            // written as !(x >= 0) because strtod also reads "nan", which fails every comparison
            // and would pass a plain x < 0.
            if (*end != '\0' || !(options.minConfidence >= 0) || options.minConfidence > 1)
                return Failure(std::string("--min-confidence takes a number from 0 to 1"));
            break;
        }
        }
    }
    CResult<CImageReading, std::string> reading = ReadImageReading(mapped, base);
    if (!reading)
        return Failure(reading.Error());
    options.reading = *reading;
    const std::vector<std::string>& positional = arguments.positional;
    if (positional.size() != 3)
        return Failure(std::string("repair needs a definition, the old build and the new build"));
    options.definition = positional[0];
    options.oldBuild = positional[1];
    options.newBuild = positional[2];
    if (!options.output.empty()) {
        // Only the builds are compared with the output path. The definition may be its own output,
        // since Run has read it whole into memory before it writes.
        if (std::optional<std::string> refused =
                OutputOverwritesInput(options.output, {{"the old build", &options.oldBuild},
                                                       {"the new build", &options.newBuild}}))
            return Failure(*refused);
    }
    return options;
}

// A search that keeps the entries' values; for the new build (withheld given) one that
// goes on past the entries that fail, so that every value that can be had is shown.
SearchOutcome Search(const std::string& definition, const std::string& target,
                     const CPrivateWorkDirectory& work, const CTerminal& terminal,
                     const std::vector<std::string>* withheld = nullptr) {
    SearchRequest request;
    request.definitionPath = definition;
    request.targetPath = target;
    // Both searches use slot 0, which works because the second starts only after the first has
    // returned.
    request.workFilePath = work.WorkFilePath();
    request.keepDetails = true;
    if (withheld) {
        request.keepGoing = true;
        request.withheld = *withheld;
    }
    // Declared before control, whose callback refers to it, so it is destroyed after control. Its
    // destructor wipes the line when Search returns, before the caller prints a message or the
    // report.
    CProgressLine progress(terminal, "searching " + target, "MiB");
    CSearchControl control(
        [&progress](uint64_t done, uint64_t total) { progress.Update(done, total); });
    request.control = &control;
    return RunSearchCommand(request);
}

// The PATTERN entries the engine ran, the first of each name.
std::vector<CRepairRequest> PatternRequests(const std::vector<CValueEntry>& entries) {
    std::vector<CRepairRequest> requests;
    for (const CValueEntry& entry : entries) {
        if (entry.GetType() != EntryType::PATTERN || !entry.IsResolved())
            continue;
        // Names are compared without regard to case: of resolved entries "Hp" and "HP", in that
        // order, only "Hp" becomes a request.
        bool first = true;
        for (const CRepairRequest& earlier : requests)
            first = first && !EqualsIgnoreCase(earlier.name, entry.GetName());
        if (first)
            requests.push_back({entry.GetName(), entry.GetText(), entry.GetStart(),
                                entry.IsForward(), entry.GetValue()});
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

int Run(const CRepairCommandOptions& options, const CTerminal& terminal) {
    // Checked before any folder is made or search begun, so that a mistyped path to the new build
    // is reported at once and not after a full search of the old one.
    for (const std::string& path : {options.definition, options.oldBuild, options.newBuild}) {
        if (!PathFileExists(path)) {
            terminal.Error("cannot open " + path);
            return EXIT_NO_FILE;
        }
    }
    CResult<CPrivateWorkDirectory, std::string> madeWork = CPrivateWorkDirectory::Create();
    if (!madeWork) {
        terminal.Error(madeWork.Error());
        return EXIT_FAILED;
    }
    const CPrivateWorkDirectory& work = *madeWork;
    SearchOutcome before = Search(options.definition, options.oldBuild, work, terminal);
    // The places found in the old build are the only reference for the repair, so a definition
    // that fails there ends the run with the exit status of that search.
    if (before.status != SearchStatus::Ok) {
        terminal.Error("the definition does not work on the old build " + options.oldBuild +
                       ", so there is nothing to repair from:");
        terminal.ErrorBytes(
            terminal.SystemMessage(OutcomeMessage(before, terminal.MessageLanguage())));
        return ExitFor(before.status);
    }
    // Both must live until the report is written: RepairPatterns reads their views, and the report
    // input keeps pointers to their images.
    CLoadedBuild oldBuild, newBuild;
    for (auto [path, build] :
         {std::pair{&options.oldBuild, &oldBuild}, {&options.newBuild, &newBuild}}) {
        if (auto loaded = LoadBuild(*path, *build, options.reading); !loaded) {
            terminal.Error(loaded.Error().message);
            return loaded.Error().status;
        }
    }

    CRepairOptions repair;
    repair.minConfidence = options.minConfidence;
    repair.arch = ArchOfImage(oldBuild.image);
    // Both builds were loaded with the same reading, yet one may come out as mapped and the other
    // not. The message names the one that is not mapped and gives the reason.
    if (oldBuild.image.IsMapped() != newBuild.image.IsMapped()) {
        const bool oldRaw = !oldBuild.image.IsMapped();
        terminal.Error((oldRaw ? options.oldBuild : options.newBuild) + " is " +
                       NotAnImageReason(oldRaw ? oldBuild.image : newBuild.image) +
                       ", unlike the other build");
        return EXIT_FAILED;
    }
    if (repair.arch != ArchOfImage(newBuild.image)) {
        terminal.Error("the two builds are for different machines");
        return EXIT_FAILED;
    }
    const std::vector<CRepairRequest> requests = PatternRequests(before.entries);
    std::vector<CRepairResult> results =
        RepairPatterns(oldBuild.view, newBuild.view, requests, repair);

    CFile definitionFile;
    if (!definitionFile.Open(options.definition, CFile::modeRead | CFile::shareDenyNone)) {
        terminal.Error("cannot open " + options.definition);
        return EXIT_NO_FILE;
    }
    // The text keeps the file's bytes as they are, with no decoding, and the rewrite works on
    // these bytes.
    const std::vector<unsigned char> original = definitionFile.ReadWhole();
    const std::string text(original.begin(), original.end());
    std::string missing;
    const std::string repaired =
        RewriteRepairedDefinition(text, requests, results, missing, ReplaceEntryValues);
    bool allRepaired = true;
    for (const CRepairResult& result : results)
        allRepaired = allRepaired && result.status != RepairStatus::NotRepaired;
    // A repair whose VALUE line was not found would be absent from the rewritten text, so the run
    // stops before that text is searched or written out.
    if (!missing.empty()) {
        terminal.Error("no VALUE line found for " + missing);
        return EXIT_FAILED;
    }

    // The repaired definition on the new build, for the new values.
    const std::string staged = work.WorkFilePath() + ".wib";
    // The path is the work file's with ".wib" added, ending in "/wib.tmp.wib", so the second
    // search can use "/wib.tmp" for its own work without touching the definition it reads.
    if (std::optional<std::string> failure = ReplaceFileContents(staged, repaired)) {
        terminal.Error(*failure);
        return EXIT_FAILED;
    }
    // The staged file goes with the work folder.
    const std::vector<std::string> withheld = NotRepairedNames(results);
    // Runs even when some entries were not repaired; their names are passed along as withheld, so
    // that the others still get their new values.
    const SearchOutcome after = Search(staged, options.newBuild, work, terminal, &withheld);

    // An empty list is passed as null, and the report then shows no new value for any entry.
    CRepairReportInput report{&before.entries, after.entries.empty() ? nullptr : &after.entries,
                              &results, &oldBuild.image, &newBuild.image};
    // Reporting comes before the output file is written, so a failure on standard output leaves
    // the file at the output path as it was.
    if (options.json ? !terminal.OutputBytes(RepairReportJson(report))
                     : !terminal.OutputText(RepairReportText(report))) {
        terminal.Error("cannot write standard output");
        return EXIT_FAILED;
    }
    // This does not end the run: the report is already out and the repaired definition is still
    // written below. Only the exit status turns to failure.
    if (after.status != SearchStatus::Ok) {
        const Language language = terminal.MessageLanguage();
        terminal.Error(ToTerminalText(FormatMessage(MessageId::RepairedDefinitionFails, language,
                                                    {OutcomeMessage(after, language)})));
    }
    if (!options.output.empty()) {
        std::string error;
        if (!WriteOutputFile(options.output, repaired, error)) {
            terminal.Error(error);
            return EXIT_FAILED;
        }
    }
    // Each part can fail the run alone. With nine entries repaired and one not, the result is
    // EXIT_FAILED even if the second search went well, and the output file has been written all
    // the same.
    return allRepaired && after.status == SearchStatus::Ok ? EXIT_OK : EXIT_FAILED;
}

CCommandResult RunRepair(const CParsedArguments& arguments, const CTerminal& terminal) {
    CResult<CRepairCommandOptions, std::string> options = ReadRepairOptions(arguments);
    if (!options)
        return Failure(CUsageError{options.Error()});
    return Run(*options, terminal);
}

} // namespace

// The command is built on the first call, and later calls return the same object.
const CCommand& RepairCommand() {
    static const CCommand command{"repair", REPAIR_OPTIONS, RepairUsage, RunRepair};
    return command;
}
