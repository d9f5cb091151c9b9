#include "cli/RepairCommand.h"
#include "cli/Command.h"
#include "cli/ExitStatus.h"
#include "cli/LoadedBuild.h"
#include "cli/TargetHeaders.h"

#include "cli/OutputFile.h"
#include "cli/OutputTarget.h"
#include "cli/PrivateWorkDirectory.h"
#include "cli/ProcessTarget.h"
#include "cli/ProgressLine.h"
#include "cli/RepairReport.h"
#include "cli/TerminalText.h"
#include "engine/FileSearch.h"
#include "engine/ImageFailureText.h"
#include "messages/MessageCatalog.h"
#include "platform/PathExists.h"
#include "platform/PrintableText.h"
#include "platform/TextCodec.h"
#include "signature/RepairRun.h"
#include "signature/RepairRunText.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

const char REPAIR_USAGE_ENGLISH[] =
    "Usage: wib2-cli repair [OPTIONS] DEFINITION OLD_BUILD NEW_BUILD\n"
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
    "  --min-confidence X    below this probability of being right, as measured (0 to\n"
    "                        1, default 0.981), an entry is not repaired\n"
    "  --mapped              both builds are memory dumps, their sections at their\n"
    "                        RVAs (file offset = RVA)\n"
    "  --base ADDRESS        with --mapped, the image base both dumps were loaded at,\n"
    "                        in place of the one their headers give\n"
    "  --pid PID             NEW_BUILD is a module of the running process PID, as it\n"
    "                        lies in memory (give DEFINITION and OLD_BUILD alone;\n"
    "                        --mapped is then for OLD_BUILD)\n"
    "  --module NAME         with --pid, the module of that file name (default: the\n"
    "                        program)\n"
    "  --utf8                write the report and messages in UTF-8 whatever the\n"
    "                        console's code page\n"
    "  -q, --quiet           no progress on standard error\n"
    "  -h, --help            show this help\n"
    "  --version             show the version\n"
    "\n"
    "Exit status: 0 every entry kept or repaired, 1 an entry not repaired or a run\n"
    "             failed, 2 a bad line in the definition, 3 missing or unopenable\n"
    "             file, 64 usage error, 70 internal error.\n";

const char REPAIR_USAGE_JAPANESE[] =
    "使い方: wib2-cli repair [オプション] 定義ファイル 旧ビルド 新ビルド\n"
    "\n"
    "旧ビルドで機能する定義ファイルについて、その PATTERN エントリーが旧ビルドで\n"
    "見つける場所を新ビルドでもう一度見つけ、動いたか変わったものには新しい\n"
    "パターンを作り、エントリーごとに古い値と新しい値を報告します。\n"
    "\n"
    "オプション:\n"
    "  -o 新しい定義ファイル, --output 新しい定義ファイル\n"
    "                        修復した定義ファイルを書く (変わるのは修復したエントリー\n"
    "                        の VALUE 行だけ。ビルドは指定できない)\n"
    "  --json                1行に1エントリーずつ JSON オブジェクトを出力する\n"
    "  --min-confidence X    確からしさ (正しい確率の実測値) がこれ (0 から 1、既定\n"
    "                        0.981) より低いエントリーは修復しない\n"
    "  --mapped              どちらのビルドもメモリダンプで、セクションが RVA の位置に\n"
    "                        ある (ファイル上の位置 = RVA)\n"
    "  --base アドレス       --mapped とともに、ヘッダーのものに代えて両方のダンプが\n"
    "                        読み込まれていたイメージベース\n"
    "  --pid PID             新ビルドは実行中のプロセス PID のモジュールで、メモリ上の\n"
    "                        配置のまま読む (定義ファイルと旧ビルドだけを指定する。\n"
    "                        --mapped は旧ビルドに対するものになる)\n"
    "  --module 名前         --pid とともに、そのファイル名のモジュール (既定:\n"
    "                        プログラム自身)\n"
    "  --utf8                コンソールのコードページによらず報告とメッセージを UTF-8\n"
    "                        で書く\n"
    "  -q, --quiet           標準エラーに進み具合を出さない\n"
    "  -h, --help            このヘルプを表示する\n"
    "  --version             バージョンを表示する\n"
    "\n"
    "終了ステータス: 0 すべてのエントリーがそのままか修復できた、1 修復できない\n"
    "                エントリーがあったか検索が失敗した、2 定義ファイルの不正な行、\n"
    "                3 ファイルがないか開けない、64 使い方の誤り、70 内部エラー。\n";

std::string RepairUsage(Language language) {
    return language == Language::Japanese ? REPAIR_USAGE_JAPANESE : REPAIR_USAGE_ENGLISH;
}

struct CRepairCommandOptions {
    std::string definition;
    std::string oldBuild;
    std::string newBuild;
    std::string output;
    bool json = false;
    double minConfidence = DEFAULT_MIN_CONFIDENCE;
    CImageReading reading;
    CProcessOptions process; // --pid, --module: a running process is the new build
};

enum RepairOption {
    OPTION_OUTPUT,
    OPTION_JSON,
    OPTION_MIN_CONFIDENCE,
    OPTION_MAPPED,
    OPTION_BASE,
    OPTION_PID,
    OPTION_MODULE,
};

const COptionSpec REPAIR_OPTIONS[] = {
    {OPTION_OUTPUT, 'o', "output", "a value"},
    {OPTION_JSON, 0, "json", nullptr},
    {OPTION_MIN_CONFIDENCE, 0, "min-confidence", "a value"},
    {OPTION_MAPPED, 0, "mapped", nullptr},
    {OPTION_BASE, 0, "base", "a value"},
    {OPTION_PID, 0, "pid", "a process id"},
    {OPTION_MODULE, 0, "module", "a module name"},
};

CResult<CRepairCommandOptions, CUsageError> ReadRepairOptions(const CParsedArguments& arguments) {
    CRepairCommandOptions options;
    bool mapped = false;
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
        case OPTION_PID:
            if (CResult<void, CUsageError> taken = TakePid(options.process, given.value); !taken)
                return Failure(taken.Error());
            break;
        case OPTION_MODULE:
            options.process.module = given.value;
            break;
        case OPTION_MIN_CONFIDENCE: {
            char* end = nullptr;
            options.minConfidence = std::strtod(given.value.c_str(), &end);
            if (*end != '\0' || !(options.minConfidence >= 0) || options.minConfidence > 1)
                return Failure(CUsageError{MessageId::RepairBadConfidence});
            break;
        }
        }
    }
    CResult<CImageReading, CUsageError> reading = ReadImageReading(mapped, base);
    if (!reading)
        return Failure(reading.Error());
    options.reading = *reading;
    const std::vector<std::string>& positional = arguments.positional;
    if (CResult<void, CUsageError> process = CheckProcessOptions(options.process); !process)
        return Failure(process.Error());
    if (positional.size() != (options.process.pid ? 2u : 3u))
        return Failure(CUsageError{options.process.pid && positional.size() == 3
                                       ? MessageId::PidTakesNoTarget
                                       : MessageId::RepairNeedsArguments});
    options.definition = positional[0];
    options.oldBuild = positional[1];
    if (!options.process.pid)
        options.newBuild = positional[2];
    if (!options.output.empty()) {
        if (std::optional<CUsageError> refused = OutputOverwritesInput(
                options.output, {{MessageId::OutputNamesOldBuild, &options.oldBuild},
                                 {MessageId::OutputNamesNewBuild, &options.newBuild}}))
            return Failure(*refused);
    }
    return options;
}

// The progress of the phase under way, one line each, shown once the phase has lasted
// about a second.
class CRepairProgress {
public:
    CRepairProgress(const CTerminal& terminal, const CRepairCommandOptions& options)
        : m_terminal(terminal), m_options(options) {}

    void Update(RepairPhase phase, uint64_t done, uint64_t total) {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_line || phase != m_phase) {
            m_line.reset();
            m_phase = phase;
            m_line = std::make_unique<CProgressLine>(m_terminal, Label(phase), Unit(phase));
        }
        m_line->Update(done, total);
    }

private:
    std::string Label(RepairPhase phase) const {
        switch (phase) {
        case RepairPhase::SearchingOld:
            return m_terminal.Phrase(MessageId::ProgressSearching,
                                     {PrintableText(m_options.oldBuild, PrintableForm::Utf8Text)});
        case RepairPhase::Repairing:
            return m_terminal.Phrase(MessageId::ProgressRepairing);
        case RepairPhase::SearchingNew:
            break;
        }
        return m_terminal.Phrase(MessageId::ProgressSearching,
                                 {PrintableText(m_options.newBuild, PrintableForm::Utf8Text)});
    }
    std::string Unit(RepairPhase phase) const {
        return phase == RepairPhase::Repairing ? m_terminal.Phrase(MessageId::UnitEntries) : "MiB";
    }

    const CTerminal& m_terminal;
    const CRepairCommandOptions& m_options;
    std::mutex m_lock;
    RepairPhase m_phase = RepairPhase::SearchingOld;
    std::unique_ptr<CProgressLine> m_line;
};

// The message and exit status of a repair that could not run.
int ReportFailure(const CRepairRunFailure& failure, const CRepairCommandOptions& options,
                  const CTerminal& terminal) {
    switch (failure.error) {
    case RepairRunError::FileNotFound:
    case RepairRunError::FileNotOpened:
        terminal.Error(RepairFileMessage(failure),
                       {PrintableText(failure.path, PrintableForm::Utf8Text)});
        return EXIT_NO_FILE;
    case RepairRunError::OldSearchFailed:
        terminal.Error(MessageId::RepairOldBuildFails,
                       {PrintableText(options.oldBuild, PrintableForm::Utf8Text)});
        terminal.ErrorBytes(
            terminal.SystemMessage(OutcomeMessage(failure.search, terminal.MessageLanguage())));
        return ExitFor(failure.search.status);
    case RepairRunError::BuildNotLoaded: {
        const CLoadFailure load = LoadFailureFor(failure.load);
        terminal.Error(load.Text(terminal));
        return load.status;
    }
    case RepairRunError::NotAnImage:
        terminal.Error(
            MessageId::RepairUnlikeBuild,
            {PrintableText(failure.path, PrintableForm::Utf8Text),
             Cp932ToUtf8(NotAnImageMessage(failure.buildSize, terminal.MessageLanguage()))});
        return EXIT_FAILED;
    case RepairRunError::DifferentMachines:
        terminal.Error(MessageId::RepairDifferentMachines);
        return EXIT_FAILED;
    case RepairRunError::NoValueLine:
        terminal.Error(MessageId::RepairNoValueLine, {failure.detail});
        return EXIT_FAILED;
    case RepairRunError::StagingFailed:
        terminal.Error(FileWriteFailureText(failure.staging, terminal));
        return EXIT_FAILED;
    case RepairRunError::Cancelled:
        break;
    }
    return EXIT_FAILED;
}

int Run(CRepairCommandOptions options, const CTerminal& terminal) {
    // A running process's module is read once into a file, the new build read from it
    // as a dump at its load address.
    std::optional<CProcessTarget> process;
    if (options.process.pid) {
        CResult<CProcessTarget, int> opened = CProcessTarget::Open(options.process, terminal);
        if (!opened)
            return opened.Error();
        process.emplace(std::move(*opened));
        options.newBuild = process->Path();
    }
    for (const std::string* path : {&options.definition, &options.oldBuild, &options.newBuild}) {
        if (!PathFileExists(*path)) {
            terminal.Error(path == &options.definition ? MessageId::DefinitionNotFoundNamed
                                                       : MessageId::TargetNotFoundNamed,
                           {PrintableText(*path, PrintableForm::Utf8Text)});
            return EXIT_NO_FILE;
        }
    }
    CResult<CPrivateWorkDirectory, MessageId> madeWork = CPrivateWorkDirectory::Create();
    if (!madeWork) {
        terminal.Error(madeWork.Error());
        return EXIT_FAILED;
    }
    CRepairProgress progress(terminal, options);
    CRepairControl control([&progress](RepairPhase phase, uint64_t done, uint64_t total) {
        progress.Update(phase, done, total);
    });
    RepairRunRequest request;
    request.definitionPath = options.definition;
    request.oldBuildPath = options.oldBuild;
    request.newBuildPath = options.newBuild;
    request.workFilePath = madeWork->WorkFilePath();
    request.reading = options.reading;
    if (process) {
        request.newReading = process->Reading();
        request.newUnreadable = process->Unreadable();
    }
    request.minConfidence = options.minConfidence;
    request.control = &control;
    CResult<CRepairRun, CRepairRunFailure> run = RunRepair(request);
    if (!run)
        return ReportFailure(run.Error(), options, terminal);

    const SearchOutcome& after = run->after;
    const std::vector<CValueEntry>& afterEntries = DetailsOf(after).entries;
    CRepairReportInput report{&run->oldEntries,      afterEntries.empty() ? nullptr : &afterEntries,
                              &run->results,         &run->oldBuild->image,
                              &run->newBuild->image, terminal.MessageLanguage()};
    if (options.json ? !terminal.OutputBytes(RepairReportJson(report))
                     : !terminal.OutputText(RepairReportText(report))) {
        terminal.Error(MessageId::OutputNotWritten);
        return EXIT_FAILED;
    }
    if (!after) {
        const Language language = terminal.MessageLanguage();
        terminal.Error(ToTerminalText(FormatMessage(MessageId::RepairedDefinitionFails, language,
                                                    {OutcomeMessage(after, language)})));
    }
    if (!options.output.empty()) {
        if (const CFileWriteResult written = WriteOutputFile(options.output, run->repairedText);
            !written) {
            terminal.Error(FileWriteFailureText(written.Error(), terminal));
            return EXIT_FAILED;
        }
    }
    return run->AllRepaired() && after ? EXIT_OK : EXIT_FAILED;
}

CCommandResult RunRepair(const CParsedArguments& arguments, const CTerminal& terminal) {
    CResult<CRepairCommandOptions, CUsageError> options = ReadRepairOptions(arguments);
    if (!options)
        return Failure(options.Error());
    return Run(*options, terminal);
}

} // namespace

// The command is built on the first call, and later calls return the same object.
const CCommand& RepairCommand() {
    static const CCommand command{"repair", REPAIR_OPTIONS, RepairUsage, RunRepair};
    return command;
}
