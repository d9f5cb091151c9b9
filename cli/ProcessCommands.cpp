#include "cli/ProcessCommands.h"

#include "cli/ExitStatus.h"
#include "cli/OutputFile.h"
#include "cli/ProcessTarget.h"
#include "image/ImageRebase.h"

#include <cstdio>

namespace {

enum ProcessOption {
    OPTION_PID,
    OPTION_MODULE,
    OPTION_OUTPUT,
};

const COptionSpec MODULES_OPTIONS[] = {
    {OPTION_PID, 0, "pid", "a process id"},
};

const COptionSpec DUMP_OPTIONS[] = {
    {OPTION_PID, 0, "pid", "a process id"},
    {OPTION_MODULE, 0, "module", "a module name"},
    {OPTION_OUTPUT, 'o', "output", "a file name"},
};

std::string ModulesUsage(Language language) {
    if (language == Language::Japanese)
        return "使い方: wib2-cli modules --pid PID\n"
               "\n"
               "実行中のプロセス PID に読み込まれたモジュールを、1行に1つずつ\n"
               "読み込みアドレス、大きさ、パスの順に表示します (プログラム自身が最初)。\n"
               "プロセスのメモリは読むだけで、書き込みません。\n"
               "\n"
               "終了ステータス: 0 成功、3 プロセスがないか読めない、64 使い方の誤り。\n";
    return "Usage: wib2-cli modules --pid PID\n"
           "\n"
           "Lists the modules loaded in the running process PID, one a line: load\n"
           "address, size and path, the program itself first. The process is only read,\n"
           "never written.\n"
           "\n"
           "Exit status: 0 success, 3 no such process or not readable, 64 usage error.\n";
}

std::string DumpUsage(Language language) {
    if (language == Language::Japanese)
        return "使い方: wib2-cli dump --pid PID [--module 名前] -o ファイル\n"
               "\n"
               "実行中のプロセス PID のモジュール (既定: プログラム自身) をメモリ上の\n"
               "配置のままファイルに書きます。ヘッダーのイメージベースは読み込みアドレス\n"
               "にするので、あとで --mapped で検索できます。読めないページは 0 になります。\n"
               "ファイルは成功したときだけ置き換えます。\n"
               "\n"
               "終了ステータス: 0 成功、1 書けない、3 プロセスかモジュールがないか読めない、\n"
               "                64 使い方の誤り。\n";
    return "Usage: wib2-cli dump --pid PID [--module NAME] -o FILE\n"
           "\n"
           "Writes a module of the running process PID (by default the program itself) to\n"
           "FILE as it lies in memory, its headers' image base set to the load address, for\n"
           "later searches with --mapped. Pages that cannot be read are zeros. FILE is\n"
           "replaced only after a successful read.\n"
           "\n"
           "Exit status: 0 success, 1 not written, 3 no such process or module, or not\n"
           "             readable, 64 usage error.\n";
}

CResult<CProcessOptions, CUsageError>
ReadProcessArguments(const char* command, const CParsedArguments& arguments, std::string* output) {
    CProcessOptions options;
    for (const CGivenOption& given : arguments.options) {
        switch (given.spec->id) {
        case OPTION_PID:
            if (CResult<void, CUsageError> taken = TakePid(options, given.value); !taken)
                return Failure(taken.Error());
            break;
        case OPTION_MODULE:
            options.module = given.value;
            break;
        case OPTION_OUTPUT:
            *output = given.value;
            break;
        }
    }
    if (!arguments.positional.empty())
        return Failure(CUsageError{MessageId::CommandTakesNoArguments,
                                   {command, arguments.positional.front()}});
    if (!options.pid)
        return Failure(CUsageError{MessageId::OptionNeedsOption, {command, "--pid"}});
    return options;
}

CCommandResult RunModules(const CParsedArguments& arguments, const CTerminal& terminal) {
    std::string unused;
    CResult<CProcessOptions, CUsageError> options =
        ReadProcessArguments("modules", arguments, &unused);
    if (!options)
        return Failure(options.Error());
    CResult<std::vector<CProcessModule>, CProcessFailure> modules =
        ListProcessModules(*options->pid);
    if (!modules) {
        terminal.Error(ProcessFailureText(modules.Error(), *options->pid, terminal));
        return EXIT_NO_FILE;
    }
    std::string out;
    for (const CProcessModule& module : *modules) {
        char line[64];
        std::snprintf(line, sizeof line, "0x%016llX 0x%08llX ",
                      static_cast<unsigned long long>(module.base),
                      static_cast<unsigned long long>(module.size));
        out += line + module.path + "\n";
    }
    return terminal.OutputText(out) ? EXIT_OK : EXIT_FAILED;
}

CCommandResult RunDump(const CParsedArguments& arguments, const CTerminal& terminal) {
    std::string output;
    CResult<CProcessOptions, CUsageError> options =
        ReadProcessArguments("dump", arguments, &output);
    if (!options)
        return Failure(options.Error());
    if (output.empty())
        return Failure(CUsageError{MessageId::OptionNeedsOption, {"dump", "-o"}});
    CResult<CModuleImage, CProcessFailure> image =
        ReadProcessModule(*options->pid, options->module);
    if (!image) {
        terminal.Error(ProcessFailureText(image.Error(), *options->pid, terminal));
        return EXIT_NO_FILE;
    }
    // A dump whose headers do not parse is still the module's bytes: written as read.
    static_cast<void>(SetImageBase(image->bytes, image->module.base));
    const std::string_view bytes(reinterpret_cast<const char*>(image->bytes.data()),
                                 image->bytes.size());
    if (const CFileWriteResult written = WriteOutputFile(output, bytes); !written) {
        terminal.Error(FileWriteFailureText(written.Error(), terminal));
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

} // namespace

const CCommand& ModulesCommand() {
    static const CCommand command{"modules", MODULES_OPTIONS, ModulesUsage, RunModules};
    return command;
}

const CCommand& DumpCommand() {
    static const CCommand command{"dump", DUMP_OPTIONS, DumpUsage, RunDump};
    return command;
}
