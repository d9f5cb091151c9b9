#include "cli/CliOptions.h"

#include "cli/Command.h"
#include "cli/TargetHeaders.h"

namespace {

const char USAGE_ENGLISH[] =
    "Usage: wib2-cli [OPTIONS] DEFINITION TARGET\n"
    "       wib2-cli --json|--check [OPTIONS] DEFINITION TARGET...\n"
    "       wib2-cli --json|--check [OPTIONS] DEFINITION --targets-from FILE [-0]\n"
    "       wib2-cli --emit FORMAT [OPTIONS] DEFINITION TARGET... [-o FOLDER]\n"
    "       wib2-cli [OPTIONS] DEFINITION --pid PID [--module NAME]\n"
    "       wib2-cli modules --pid PID\n"
    "       wib2-cli dump --pid PID [--module NAME] -o FILE\n"
    "       wib2-cli make [OPTIONS] TARGET ADDRESS     (see wib2-cli make --help)\n"
    "       wib2-cli repair [OPTIONS] DEFINITION OLD_BUILD NEW_BUILD\n"
    "                                                  (see wib2-cli repair --help)\n"
    "\n"
    "Finds the values that the definition file (.wib) describes in the target file\n"
    "and prints the result text of its [FORMAT] template, byte for byte (CP932).\n"
    "\n"
    "Options:\n"
    "  -o FILE, --output FILE\n"
    "              write the output to FILE, never one of the input files: the\n"
    "              result text only when the search succeeds, a --json or --check\n"
    "              report whatever its targets gave (the exit status tells)\n"
    "  --utf8      convert the result text from CP932 to UTF-8, and write messages in\n"
    "              UTF-8 whatever the console's code page\n"
    "  --json      print one JSON object per target: size, md5, entries, result text\n"
    "  --check     check every PATTERN entry: found once, ambiguous, not found or bad,\n"
    "              then run the search as usual when all were found\n"
    "  --targets-from FILE\n"
    "              also search the targets listed in FILE, one path a line\n"
    "              (\"-\" for standard input); with several targets, searches\n"
    "              run on all cores and print in the order given\n"
    "  -0          the paths of --targets-from end in NUL bytes, as find writes them\n"
    "              with its print0 action\n"
    "  --emit FORMAT\n"
    "              print every entry's value as code or data in place of the template:\n"
    "              hpp, cs, rs, zig, py, json, toml or yaml, with the target's size and\n"
    "              MD5; with several targets -o names a folder, a file per target in it\n"
    "  --namespace NAME\n"
    "              with --emit, the namespace (default: the definition's file name)\n"
    "  --pid PID   the target is a module of the running process PID, read as it lies\n"
    "              in memory (the same image as a --mapped dump at its load address)\n"
    "  --module NAME\n"
    "              with --pid, the module of that file name (default: the program)\n"
    "  --mapped    the targets are memory dumps, their sections at their RVAs: the\n"
    "              addresses of --json and --check take the offset for the RVA\n"
    "  --base ADDRESS\n"
    "              with --mapped, the image base the dump was loaded at, in place\n"
    "              of the one its headers give\n"
    "  -q, --quiet no progress on standard error (shown there only when it is a\n"
    "              terminal and the work takes more than a second)\n"
    "  -h, --help  show this help\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 success, 1 failed search, 2 bad definition line,\n"
    "             3 missing or unopenable file, 64 usage error, 70 internal error.\n"
    "Options take their values as -oFILE or -o FILE, --output=FILE or --output FILE;\n"
    "-- ends the options.\n";

const char USAGE_JAPANESE[] =
    "使い方: wib2-cli [オプション] 定義ファイル 検索対象\n"
    "        wib2-cli --json|--check [オプション] 定義ファイル 検索対象...\n"
    "        wib2-cli --json|--check [オプション] 定義ファイル --targets-from ファイル [-0]\n"
    "        wib2-cli --emit 形式 [オプション] 定義ファイル 検索対象... [-o フォルダー]\n"
    "        wib2-cli [オプション] 定義ファイル --pid PID [--module 名前]\n"
    "        wib2-cli modules --pid PID\n"
    "        wib2-cli dump --pid PID [--module 名前] -o ファイル\n"
    "        wib2-cli make [オプション] 検索対象 アドレス   (wib2-cli make --help を参照)\n"
    "        wib2-cli repair [オプション] 定義ファイル 旧ビルド 新ビルド\n"
    "                                                  (wib2-cli repair --help を参照)\n"
    "\n"
    "定義ファイル (.wib) に従って検索対象から値を探し、その [FORMAT] の結果を\n"
    "バイトのとおり (CP932) 出力します。\n"
    "\n"
    "オプション:\n"
    "  -o ファイル, --output ファイル\n"
    "              出力をファイルに書き込む (入力のファイルは指定できない)。結果は\n"
    "              検索が成功したときだけ、--json と --check の報告は対象の成否に\n"
    "              かかわらず書き込む (終了ステータスが成否を示す)\n"
    "  --utf8      結果を CP932 から UTF-8 に変換し、メッセージもコンソールの\n"
    "              コードページによらず UTF-8 で書く\n"
    "  --json      検索対象ごとに JSON オブジェクトを1つ出力する: サイズ、md5、\n"
    "              エントリー、結果\n"
    "  --check     PATTERN エントリーをすべて確かめる: 1か所で見つかった、あいまい、\n"
    "              見つからない、不正のいずれか。すべて見つかったら通常の検索もする\n"
    "  --targets-from ファイル\n"
    "              ファイルに1行1つずつ書かれた検索対象も検索する (\"-\" は標準入力)。\n"
    "              検索対象が複数なら全コアで検索し、指定した順に出力する\n"
    "  -0          --targets-from のパスは NUL バイトで終わる (find の print0 の形)\n"
    "  --emit 形式\n"
    "              [FORMAT] の代わりに各エントリーの値をコードかデータとして出力する:\n"
    "              hpp、cs、rs、zig、py、json、toml、yaml。検索対象のサイズと MD5 も\n"
    "              書く。検索対象が複数なら -o はフォルダーで、検索対象ごとに1ファイル\n"
    "  --namespace 名前\n"
    "              --emit とともに、名前空間 (既定: 定義ファイルの名前)\n"
    "  --pid PID   実行中のプロセス PID のモジュールを、メモリ上の配置のまま検索対象に\n"
    "              する (読み込みアドレスでの --mapped のダンプと同じイメージ)\n"
    "  --module 名前\n"
    "              --pid とともに、そのファイル名のモジュール (既定: プログラム自身)\n"
    "  --mapped    検索対象はメモリダンプで、セクションが RVA の位置にある: --json と\n"
    "              --check のアドレスは位置を RVA とする\n"
    "  --base アドレス\n"
    "              --mapped とともに、ヘッダーのものに代えてダンプが読み込まれていた\n"
    "              イメージベース\n"
    "  -q, --quiet 標準エラーに進み具合を出さない (標準エラーが端末で、1秒を超える\n"
    "              ときだけ出る)\n"
    "  -h, --help  このヘルプを表示する\n"
    "  --version   バージョンを表示する\n"
    "\n"
    "終了ステータス: 0 成功、1 検索の失敗、2 定義ファイルの不正な行、\n"
    "                3 ファイルがないか開けない、64 使い方の誤り、70 内部エラー。\n"
    "オプションの値は -oファイル、-o ファイル、--output=ファイル、--output ファイル\n"
    "のいずれでも書ける。-- でオプションが終わる。\n";

} // namespace

std::string CliUsage(Language language) {
    return language == Language::Japanese ? USAGE_JAPANESE : USAGE_ENGLISH;
}

namespace {

enum SearchOption {
    OPTION_JSON,
    OPTION_CHECK,
    OPTION_OUTPUT,
    OPTION_TARGETS_FROM,
    OPTION_NUL,
    OPTION_MAPPED,
    OPTION_BASE,
    OPTION_EMIT,
    OPTION_NAMESPACE,
    OPTION_PID,
    OPTION_MODULE,
};

const COptionSpec SEARCH_OPTIONS[] = {
    {OPTION_JSON, 0, "json", nullptr},
    {OPTION_CHECK, 0, "check", nullptr},
    {OPTION_OUTPUT, 'o', "output", "a file name"},
    {OPTION_TARGETS_FROM, 0, "targets-from", "a file name"},
    {OPTION_NUL, '0', nullptr, nullptr},
    {OPTION_MAPPED, 0, "mapped", nullptr},
    {OPTION_BASE, 0, "base", "an address"},
    {OPTION_EMIT, 0, "emit", "a format"},
    {OPTION_NAMESPACE, 0, "namespace", "a name"},
    {OPTION_PID, 0, "pid", "a process id"},
    {OPTION_MODULE, 0, "module", "a module name"},
};

} // namespace

// The span refers to a static array, so it stays valid for the whole run.
std::span<const COptionSpec> CliOptionSpecs() {
    return SEARCH_OPTIONS;
}

CResult<CCliOptions, CUsageError> ReadCliOptions(const CParsedArguments& arguments) {
    CCliOptions options;
    bool mapped = false;
    const std::string* base = nullptr;
    for (const CGivenOption& given : arguments.options) {
        switch (given.spec->id) {
        case OPTION_UTF8:
            options.utf8 = true;
            break;
        case OPTION_JSON:
            options.json = true;
            break;
        case OPTION_CHECK:
            options.check = true;
            break;
        case OPTION_OUTPUT:
            options.outputPath = given.value;
            break;
        case OPTION_TARGETS_FROM:
            options.targetsFrom = given.value;
            break;
        case OPTION_NUL:
            options.nulSeparated = true;
            break;
        case OPTION_MAPPED:
            mapped = true;
            break;
        case OPTION_BASE:
            base = &given.value;
            break;
        case OPTION_EMIT:
            options.emit = EmitFormatByName(given.value);
            if (!options.emit)
                return Failure(CUsageError{MessageId::EmitBadFormat, {given.value}});
            break;
        case OPTION_NAMESPACE:
            options.nameSpace = given.value;
            break;
        case OPTION_PID:
            if (CResult<void, CUsageError> taken = TakePid(options.process, given.value); !taken)
                return Failure(taken.Error());
            break;
        case OPTION_MODULE:
            options.process.module = given.value;
            break;
        }
    }
    CResult<CImageReading, CUsageError> reading = ReadImageReading(mapped, base);
    if (!reading)
        return Failure(reading.Error());
    options.reading = *reading;
    const std::vector<std::string>& positional = arguments.positional;
    const bool listed = !options.targetsFrom.empty();
    if (CResult<void, CUsageError> process = CheckProcessOptions(options.process); !process)
        return Failure(process.Error());
    if (options.process.pid) {
        if (listed)
            return Failure(CUsageError{MessageId::OptionsExclude, {"--pid", "--targets-from"}});
        if (mapped)
            return Failure(CUsageError{MessageId::OptionsExclude, {"--pid", "--mapped"}});
        if (positional.size() != 1)
            return Failure(CUsageError{positional.empty() ? MessageId::SearchNeedsPaths
                                                          : MessageId::PidTakesNoTarget});
        options.definitionPath = positional[0];
        return options;
    }
    if (positional.size() < (listed ? 1u : 2u))
        return Failure(CUsageError{MessageId::SearchNeedsPaths});
    if (listed && !options.json && !options.check && !options.emit)
        return Failure(CUsageError{MessageId::OptionNeedsMode, {"--targets-from"}});
    if (options.nulSeparated && !listed)
        return Failure(CUsageError{MessageId::OptionNeedsOption, {"-0", "--targets-from"}});
    if (options.json && options.check)
        return Failure(CUsageError{MessageId::OptionsExclude, {"--json", "--check"}});
    if (options.emit && (options.json || options.check))
        return Failure(CUsageError{MessageId::OptionsExclude,
                                   {"--emit", options.json ? "--json" : "--check"}});
    if (!options.nameSpace.empty() && !options.emit)
        return Failure(CUsageError{MessageId::OptionNeedsOption, {"--namespace", "--emit"}});
    if (options.reading.mapped && !options.json && !options.check && !options.emit)
        return Failure(CUsageError{MessageId::OptionNeedsMode, {"--mapped"}});
    options.definitionPath = positional[0];
    options.targetPaths.assign(positional.begin() + 1, positional.end());
    const bool several = options.targetPaths.size() > 1 || listed;
    if (several && !options.json && !options.check && !options.emit)
        return Failure(CUsageError{MessageId::SeveralTargetsNeedMode});
    if (several && options.emit && options.outputPath.empty())
        return Failure(CUsageError{MessageId::EmitNeedsFolder});
    return options;
}
