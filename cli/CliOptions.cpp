#include "cli/CliOptions.h"

#include <string_view>

const char* CliUsage() {
    return "Usage: wib2-cli [OPTIONS] DEFINITION TARGET\n"
           "       wib2-cli --json|--check [OPTIONS] DEFINITION TARGET...\n"
           "       wib2-cli --json|--check [OPTIONS] DEFINITION --targets-from FILE [-0]\n"
           "       wib2-cli make [OPTIONS] TARGET ADDRESS     (see wib2-cli make --help)\n"
           "       wib2-cli repair [OPTIONS] DEFINITION OLD_BUILD NEW_BUILD\n"
           "                                                  (see wib2-cli repair --help)\n"
           "\n"
           "Finds the values that the definition file (.wib) describes in the target file\n"
           "and prints the result text of its [FORMAT] template, byte for byte (CP932).\n"
           "定義ファイル (.wib) に従って検索対象から値を探し、[FORMAT] の結果を出力します。\n"
           "\n"
           "Options:\n"
           "  -o FILE     write the result text to FILE (replaced only after a successful run)\n"
           "  --utf8      convert the result text from CP932 to UTF-8\n"
           "  --json      print one JSON object per target: size, md5, entries, result text\n"
           "  --check     check every PATTERN entry: found once, ambiguous, not found or bad,\n"
           "              then run the search as usual when all were found\n"
           "  --targets-from FILE\n"
           "              also search the targets listed in FILE, one path a line\n"
           "              (\"-\" for standard input); with several targets, searches\n"
           "              run on all cores and print in the order given\n"
           "  -0          the paths of --targets-from end in NUL bytes, as find writes them\n"
           "              with its print0 action\n"
           "  -h, --help  show this help\n"
           "  --version   show the version\n"
           "\n"
           "Exit status: 0 success, 1 failed search, 2 bad definition line,\n"
           "             3 missing or unopenable file, 64 usage error.\n";
}

bool ParseCliOptions(int argc, char** argv, CCliOptions& options, std::string& error) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            positional.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--utf8") {
            options.utf8 = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= argc) {
                error = "option " + std::string(arg) + " needs a file name";
                return false;
            }
            options.outputPath = argv[++i];
            if (options.outputPath.empty()) {
                error = "option -o needs a file name";
                return false;
            }
        } else if (arg == "--targets-from") {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
                error = "option --targets-from needs a file name";
                return false;
            }
            options.targetsFrom = argv[++i];
        } else if (arg.substr(0, 15) == "--targets-from=" && arg.size() > 15) {
            options.targetsFrom = arg.substr(15);
        } else if (arg == "-0") {
            options.nulSeparated = true;
        } else if (arg.substr(0, 2) == "-o" && arg.size() > 2) {
            options.outputPath = arg.substr(2);
        } else if (arg.substr(0, 9) == "--output=") {
            options.outputPath = arg.substr(9);
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
    }
    if (options.help || options.version)
        return true;
    const bool listed = !options.targetsFrom.empty();
    if (positional.size() < (listed ? 1u : 2u)) {
        error = "a definition file and a target file are needed";
        return false;
    }
    if (listed && !options.json && !options.check) {
        error = "--targets-from needs --json or --check";
        return false;
    }
    if (options.nulSeparated && !listed) {
        error = "-0 needs --targets-from";
        return false;
    }
    if (options.json && options.check) {
        error = "--json and --check cannot be combined";
        return false;
    }
    options.definitionPath = positional[0];
    options.targetPaths.assign(positional.begin() + 1, positional.end());
    if (options.targetPaths.size() > 1 && !options.json && !options.check) {
        error = "several targets need --json or --check";
        return false;
    }
    return true;
}
