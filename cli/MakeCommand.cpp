#include "cli/MakeCommand.h"

#include "cli/Command.h"
#include "cli/ExitStatus.h"
#include "cli/LoadedBuild.h"
#include "cli/ProcessTarget.h"
#include "cli/ProgressLine.h"
#include "cli/TargetHeaders.h"
#include "cli/TerminalText.h"

#include "engine/ImageFailureText.h"
#include "image/Address.h"
#include "platform/File.h"
#include "platform/InputLimits.h"
#include "platform/PathExists.h"
#include "platform/PrintableText.h"
#include "signature/MakeRun.h"
#include "signature/MakeRunText.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char MAKE_USAGE_ENGLISH[] =
    "Usage: wib2-cli make [OPTIONS] TARGET ADDRESS\n"
    "       wib2-cli make [OPTIONS] TARGET --addresses-from FILE\n"
    "\n"
    "Prints definition entries with the shortest pattern that finds ADDRESS in TARGET\n"
    "and nowhere else. ADDRESS is a file offset (0x1234), an RVA (rva:0x1234) or a VA\n"
    "(va:0x140001234).\n"
    "\n"
    "Options:\n"
    "  --name NAME          name of the entry (default A_ and the address in hex)\n"
    "  --wildcards LEVEL    tight (moved code only), balanced (default: also memory\n"
    "                       displacements) or loose (also immediates)\n"
    "  --max-length N       longest pattern in bytes (default 64)\n"
    "  --min-length N       shortest pattern in bytes (default: as short as unique)\n"
    "  --strict             fail, instead of warning, on a pattern that keeps bytes\n"
    "                       that move, has fewer than 6 fixed bytes or starts\n"
    "                       before ADDRESS\n"
    "  --also OTHER_BUILD   the pattern must also match exactly once in OTHER_BUILD\n"
    "                       (repeat it for several builds)\n"
    "  --follow             the value is the target of the instruction at ADDRESS\n"
    "                       (branch or rip-relative operand), as a file offset\n"
    "  --rva, --va          the value is the RVA or VA (with --follow, the target's),\n"
    "                       read through the file's headers\n"
    "  --addresses-from FILE  an entry for each address of FILE, one a line: ADDRESS,\n"
    "                       ADDRESS NAME, or a line nm prints (its code symbols)\n"
    "  --syntax 1|2         the definition language written: 1 (default), or 2 with\n"
    "                       SECTION= and rel32(), rva(), va() (needs SYNTAX=2)\n"
    "  --mapped             TARGET and the builds of --also are memory dumps, their\n"
    "                       sections at their RVAs (file offset = RVA)\n"
    "  --base ADDRESS       with --mapped, the image base the dump was loaded at, in\n"
    "                       place of the one its headers give\n"
    "  --pid PID            the target is a module of the running process PID, as it\n"
    "                       lies in memory (give ADDRESS alone; --mapped is then\n"
    "                       for the builds of --also)\n"
    "  --module NAME        with --pid, the module of that file name (default: the\n"
    "                       program)\n"
    "  --arch x86|x64       decode a file that is neither PE nor ELF as code\n"
    "  --data               take the bytes as data, without decoding\n"
    "  --format FORMAT      wib (default), hex, single, c, array or all\n"
    "  --utf8               write messages in UTF-8 whatever the console's code page\n"
    "  -q, --quiet          no progress on standard error\n"
    "  -h, --help           show this help\n"
    "  --version            show the version\n"
    "\n"
    "Exit status: 0 success, 1 no pattern made, 3 missing or unopenable file,\n"
    "             64 usage error, 70 internal error.\n";

const char MAKE_USAGE_JAPANESE[] =
    "使い方: wib2-cli make [オプション] 検索対象 アドレス\n"
    "       wib2-cli make [オプション] 検索対象 --addresses-from ファイル\n"
    "\n"
    "検索対象の中でアドレスを見つけ、ほかの場所では一致しない最短のパターンで\n"
    "定義ファイルのエントリーを出力します。アドレスはファイル上の位置 (0x1234)、\n"
    "RVA (rva:0x1234) または VA (va:0x140001234) です。\n"
    "\n"
    "オプション:\n"
    "  --name 名前          エントリーの名前 (既定は A_ と16進のアドレス)\n"
    "  --wildcards 段階     tight (動くコードだけ)、balanced (既定: メモリの変位も)、\n"
    "                       loose (即値も)\n"
    "  --max-length N       パターンの最大バイト数 (既定 64)\n"
    "  --min-length N       パターンの最小バイト数 (既定: 一意になる最短)\n"
    "  --strict             動くバイトを含む、固定バイトが6より少ない、アドレスより\n"
    "                       前から始まるパターンを警告でなく失敗とする\n"
    "  --also 別のビルド    パターンは別のビルドでもちょうど1か所で一致すること\n"
    "                       (複数のビルドには繰り返し指定する)\n"
    "  --follow             値はアドレスの命令 (分岐または rip 相対のオペランド) の\n"
    "                       行き先のファイル上の位置\n"
    "  --rva, --va          値は RVA または VA (--follow では行き先の)。ファイルの\n"
    "                       ヘッダーで求める\n"
    "  --addresses-from ファイル  ファイルの各アドレスのエントリーを作る (1行に1つ:\n"
    "                       アドレス、アドレス 名前、または nm の出力の行 (コードの記号))\n"
    "  --syntax 1|2         書く定義の文法: 1 (既定)、または SECTION= と rel32()、\n"
    "                       rva()、va() を使う 2 (SYNTAX=2 が必要)\n"
    "  --mapped             検索対象と --also のビルドはメモリダンプで、セクションが\n"
    "                       RVA の位置にある (ファイル上の位置 = RVA)\n"
    "  --base アドレス      --mapped とともに、ヘッダーのものに代えてダンプが読み込\n"
    "                       まれていたイメージベース\n"
    "  --pid PID            実行中のプロセス PID のモジュールをメモリ上の配置のまま\n"
    "                       検索対象にする (アドレスだけを指定する。--mapped は\n"
    "                       --also のビルドに対するものになる)\n"
    "  --module 名前        --pid とともに、そのファイル名のモジュール (既定:\n"
    "                       プログラム自身)\n"
    "  --arch x86|x64       PE でも ELF でもないファイルをコードとして解読する\n"
    "  --data               解読せずにデータとしてバイトをとる\n"
    "  --format 形式        wib (既定)、hex、single、c、array、all\n"
    "  --utf8               コンソールのコードページによらずメッセージを UTF-8 で書く\n"
    "  -q, --quiet          標準エラーに進み具合を出さない\n"
    "  -h, --help           このヘルプを表示する\n"
    "  --version            バージョンを表示する\n"
    "\n"
    "終了ステータス: 0 成功、1 パターンを作れなかった、3 ファイルがないか開けない、\n"
    "                64 使い方の誤り、70 内部エラー。\n";

std::string MakeUsage(Language language) {
    return language == Language::Japanese ? MAKE_USAGE_JAPANESE : MAKE_USAGE_ENGLISH;
}

struct CMakeCommandOptions {
    std::string target;
    std::string addressText;
    std::vector<std::string> others;
    std::string addressList; // --addresses-from: many addresses at once
    std::string name;
    CMakeOptions make;
    CEntryRequest entries;
    std::optional<CodeArch> arch;
    bool data = false;
    PatternStyle style = PatternStyle::Wib;
    bool strict = false;
    CImageReading reading;
    CProcessOptions process; // --pid, --module: a running process is the target
};

// Borrows the address parser, so a count may be decimal or hex: 0x40 is 64. A prefixed form such
// as rva:64 has another kind and is refused.
std::optional<uint64_t> ParseCount(std::string_view text) {
    std::optional<CAddress> number = ParseAddress(text);
    if (!number || number->kind != AddressKind::FileOffset)
        return std::nullopt;
    return number->value;
}

enum MakeOption {
    OPTION_NAME,
    OPTION_WILDCARDS,
    OPTION_MAX_LENGTH,
    OPTION_ALSO,
    OPTION_FOLLOW,
    OPTION_RVA,
    OPTION_ARCH,
    OPTION_DATA,
    OPTION_FORMAT,
    OPTION_VA,
    OPTION_STRICT,
    OPTION_MIN_LENGTH,
    OPTION_MAPPED,
    OPTION_BASE,
    OPTION_SYNTAX,
    OPTION_ADDRESSES_FROM,
    OPTION_PID,
    OPTION_MODULE,
};

const COptionSpec MAKE_OPTIONS[] = {
    {OPTION_NAME, 0, "name", "a value"},
    {OPTION_WILDCARDS, 0, "wildcards", "a value"},
    {OPTION_MAX_LENGTH, 0, "max-length", "a value"},
    {OPTION_ALSO, 0, "also", "a value"},
    {OPTION_FOLLOW, 0, "follow", nullptr},
    {OPTION_RVA, 0, "rva", nullptr},
    {OPTION_ARCH, 0, "arch", "a value"},
    {OPTION_DATA, 0, "data", nullptr},
    {OPTION_FORMAT, 0, "format", "a value"},
    {OPTION_VA, 0, "va", nullptr},
    {OPTION_STRICT, 0, "strict", nullptr},
    {OPTION_MIN_LENGTH, 0, "min-length", "a value"},
    {OPTION_MAPPED, 0, "mapped", nullptr},
    {OPTION_BASE, 0, "base", "a value"},
    {OPTION_SYNTAX, 0, "syntax", "a value"},
    {OPTION_ADDRESSES_FROM, 0, "addresses-from", "a value"},
    {OPTION_PID, 0, "pid", "a process id"},
    {OPTION_MODULE, 0, "module", "a module name"},
};

CUsageError BadLength(const char* option) {
    return {MessageId::MakeBadLength, {option, std::to_string(MAX_PATTERN_LENGTH_LIMIT)}};
}

CResult<CMakeCommandOptions, CUsageError> ReadMakeOptions(const CParsedArguments& arguments) {
    CMakeCommandOptions options;
    bool mapped = false;
    const std::string* base = nullptr;
    for (const CGivenOption& given : arguments.options) {
        const std::string_view text = given.value;
        switch (given.spec->id) {
        case OPTION_PID:
            if (CResult<void, CUsageError> taken = TakePid(options.process, given.value); !taken)
                return Failure(taken.Error());
            break;
        case OPTION_MODULE:
            options.process.module = given.value;
            break;
        case OPTION_FOLLOW:
            options.entries.follow = true;
            break;
        case OPTION_RVA:
            options.entries.rva = true;
            break;
        case OPTION_VA:
            options.entries.va = true;
            break;
        case OPTION_DATA:
            options.data = true;
            break;
        case OPTION_STRICT:
            options.strict = true;
            break;
        case OPTION_MAPPED:
            mapped = true;
            break;
        case OPTION_BASE:
            base = &given.value;
            break;
        case OPTION_NAME:
            options.name = text;
            if (!IsUsableEntryName(options.name))
                return Failure(CUsageError{MessageId::MakeBadName});
            break;
        case OPTION_WILDCARDS: {
            std::optional<WildcardLevel> level = ParseWildcardLevel(text);
            if (!level)
                return Failure(CUsageError{MessageId::MakeBadWildcards});
            options.make.level = *level;
            break;
        }
        case OPTION_MAX_LENGTH: {
            std::optional<uint64_t> length = ParseCount(text);
            if (!length || *length == 0 || *length > MAX_PATTERN_LENGTH_LIMIT)
                return Failure(BadLength("--max-length"));
            options.make.maxLength = *length;
            break;
        }
        case OPTION_MIN_LENGTH: {
            std::optional<uint64_t> length = ParseCount(text);
            if (!length || *length == 0 || *length > MAX_PATTERN_LENGTH_LIMIT)
                return Failure(BadLength("--min-length"));
            options.make.minLength = *length;
            break;
        }
        case OPTION_ALSO:
            options.others.emplace_back(text);
            break;
        case OPTION_ARCH:
            if (text == "x86")
                options.arch = CodeArch::X86;
            else if (text == "x64")
                options.arch = CodeArch::X64;
            else
                return Failure(CUsageError{MessageId::MakeBadArch});
            break;
        case OPTION_ADDRESSES_FROM:
            options.addressList = given.value;
            break;
        case OPTION_SYNTAX:
            if (text != "1" && text != "2")
                return Failure(CUsageError{MessageId::MakeBadSyntax});
            options.entries.syntax = text == "2" ? 2 : 1;
            break;
        case OPTION_FORMAT: {
            std::optional<PatternStyle> style = ParsePatternStyle(text);
            if (!style)
                return Failure(CUsageError{MessageId::MakeBadFormat});
            options.style = *style;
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
    const bool list = !options.addressList.empty();
    if (positional.size() != (options.process.pid ? 0u : 1u) + (list ? 0u : 1u))
        return Failure(CUsageError{options.process.pid && positional.size() == (list ? 1u : 2u)
                                       ? MessageId::PidTakesNoTarget
                                   : list ? MessageId::MakeNeedsList
                                          : MessageId::MakeNeedsArguments});
    if (options.data && options.arch)
        return Failure(CUsageError{MessageId::OptionsExclude, {"--data", "--arch"}});
    if (options.make.minLength > options.make.maxLength)
        return Failure(CUsageError{MessageId::MakeMinAboveMax});
    if (options.entries.rva && options.entries.va)
        return Failure(CUsageError{MessageId::OptionsExclude, {"--rva", "--va"}});
    options.target = options.process.pid ? std::string() : positional[0];
    if (!list)
        options.addressText = positional.back();
    return options;
}

// What went wrong with one address, without the file's name; the exit status in status.
std::string FailureText(const CMakeRunFailure& failure, const CAddress& address,
                        const CTerminal& terminal, int& status) {
    const Language language = terminal.MessageLanguage();
    status = EXIT_FAILED;
    switch (failure.error) {
    case MakeRunError::BuildNotLoaded: {
        const CLoadFailure load = LoadFailureFor(failure.load);
        status = load.status;
        return load.Text(terminal);
    }
    case MakeRunError::AddressNotMapped: {
        CAddressFailure where = failure.where;
        if (failure.whereSection)
            where.section = &*failure.whereSection;
        return ToTerminalText(AddressFailureMessage(where, address, language));
    }
    case MakeRunError::Fragile: {
        std::string text;
        for (const CMakeWarning& warning : failure.warnings)
            text +=
                (text.empty() ? "" : "\n") + ToTerminalText(MakeWarningMessage(warning, language));
        return text;
    }
    default:
        return ToTerminalText(MakeRunFailureMessage(failure, language));
    }
}

// make --addresses-from: every address of the list, the builds loaded once.
int RunList(const CMakeCommandOptions& options, const MakeRunRequest& request,
            const std::string& shown, const CTerminal& terminal) {
    const Language language = terminal.MessageLanguage();
    const std::string listShown = PrintableText(options.addressList, PrintableForm::Utf8Text);
    CFile file;
    if (!PathFileExists(options.addressList) ||
        !file.Open(options.addressList, CFile::modeRead | CFile::shareDenyNone)) {
        terminal.Error(PathFileExists(options.addressList) ? MessageId::TargetNotOpenedNamed
                                                           : MessageId::TargetNotFoundNamed,
                       {listShown});
        return EXIT_NO_FILE;
    }
    std::string text(
        static_cast<size_t>(std::min<uint64_t>(file.GetLength(), MAKE_MAX_ADDRESS_LIST_BYTES + 1)),
        '\0');
    text.resize(static_cast<size_t>(file.Read(text.data(), text.size())));
    CResult<std::vector<CMakeAddressLine>, CAddressListFailure> lines = ReadAddressList(text);
    if (!lines) {
        terminal.Error(listShown + ": " +
                       ToTerminalText(AddressListMessage(lines.Error(), language)));
        return EXIT_FAILED;
    }
    CProgressLine progress(terminal, terminal.Phrase(MessageId::MakeProgress),
                           terminal.Phrase(MessageId::UnitAddresses));
    CResult<CMakeBatch, CMakeRunFailure> batch = RunMakeBatch(
        request, *lines, [&progress](size_t done, size_t total) { progress.Update(done, total); });
    if (!batch) {
        int status = EXIT_FAILED;
        const std::string message = FailureText(batch.Error(), {}, terminal, status);
        terminal.Error(
            batch.Error().error == MakeRunError::BuildNotLoaded ? message : shown + ": " + message);
        return status;
    }
    bool failed = false;
    for (size_t k = 0; k < batch->made.size(); ++k) {
        const CMakeBatchEntry& made = batch->made[k];
        const CMakeAddressLine& line = (*lines)[k];
        if (!made.failure) {
            for (const CMakeWarning& warning : made.run.warnings)
                terminal.Error(ToTerminalText(MakeWarningLine(warning, language)));
            continue;
        }
        failed = true;
        int status = EXIT_FAILED;
        const std::string why = FailureText(*made.failure, line.address, terminal, status);
        terminal.Error(
            shown + ": " +
            terminal.Phrase(MessageId::MakeListEntryFailed,
                            {std::to_string(line.line), FormatAddress(line.address), why}));
    }
    if (!terminal.OutputBytes(batch->text)) {
        terminal.Error(MessageId::OutputNotWritten);
        return EXIT_FAILED;
    }
    return failed ? EXIT_FAILED : EXIT_OK;
}

int Run(const CMakeCommandOptions& options, const CTerminal& terminal) {
    const Language language = terminal.MessageLanguage();
    CAddress address;
    if (options.addressList.empty()) {
        CResult<CAddress, CMakeAddressFailure> read = ReadMakeAddress(options.addressText);
        if (!read) {
            terminal.Error(ToTerminalText(MakeAddressMessage(read.Error(), language)));
            return EXIT_USAGE;
        }
        address = *read;
    }
    MakeRunRequest request;
    request.targetPath = options.target;
    // A running process's module is read once into a file, loaded as a dump at its
    // load address.
    std::optional<CProcessTarget> process;
    if (options.process.pid) {
        CResult<CProcessTarget, int> opened = CProcessTarget::Open(options.process, terminal);
        if (!opened)
            return opened.Error();
        process.emplace(std::move(*opened));
        request.targetPath = process->Path();
        request.targetReading = process->Reading();
        request.targetUnreadable = process->Unreadable();
    }
    request.alsoPaths = options.others;
    request.address = address;
    request.name = options.name;
    request.make = options.make;
    request.entries = options.entries;
    request.arch = options.arch;
    request.data = options.data;
    request.style = options.style;
    request.strict = options.strict;
    request.reading = options.reading;
    // The target as a person may read it, its control characters escaped.
    const std::string shown =
        PrintableText(process ? process->Module().path : options.target, PrintableForm::Utf8Text);
    if (!options.addressList.empty())
        return RunList(options, request, shown, terminal);
    CResult<CMakeRun, CMakeRunFailure> run = RunMake(request);
    if (!run) {
        const CMakeRunFailure& failure = run.Error();
        int status = EXIT_FAILED;
        switch (failure.error) {
        case MakeRunError::BuildNotLoaded:
            terminal.Error(FailureText(failure, address, terminal, status));
            return status;
        case MakeRunError::NotX86:
            terminal.Error(MessageId::MakeNotX86, {shown});
            return EXIT_FAILED;
        case MakeRunError::Fragile:
            for (const CMakeWarning& warning : failure.warnings)
                terminal.Error(ToTerminalText(MakeWarningMessage(warning, language)));
            return EXIT_FAILED;
        case MakeRunError::NoEntries:
            for (const CMakeWarning& warning : failure.warnings)
                terminal.Error(ToTerminalText(MakeWarningLine(warning, language)));
            break;
        default:
            break;
        }
        terminal.Error(shown + ": " + FailureText(failure, address, terminal, status));
        return status;
    }
    for (const CMakeWarning& warning : run->warnings)
        terminal.Error(ToTerminalText(MakeWarningLine(warning, language)));
    if (!terminal.OutputBytes(run->text)) {
        terminal.Error(MessageId::OutputNotWritten);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

CCommandResult RunMake(const CParsedArguments& arguments, const CTerminal& terminal) {
    CResult<CMakeCommandOptions, CUsageError> options = ReadMakeOptions(arguments);
    if (!options)
        return Failure(options.Error());
    return Run(*options, terminal);
}

} // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid for
// every caller.
const CCommand& MakeCommand() {
    static const CCommand command{"make", MAKE_OPTIONS, MakeUsage, RunMake};
    return command;
}
