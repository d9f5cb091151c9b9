#include "cli/MakeCommand.h"
#include "cli/Command.h"
#include "cli/ExitStatus.h"
#include "cli/LoadedBuild.h"

#include "image/Address.h"
#include "platform/File.h"
#include "platform/InputLimits.h"
#include "platform/PathExists.h"
#include "signature/CallIndex.h"
#include "signature/EntryText.h"
#include "signature/PatternText.h"
#include "signature/SignatureMaker.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* MakeUsage() {
    return "Usage: wib2-cli make [OPTIONS] TARGET ADDRESS\n"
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
           "  --also OTHER_BUILD   the pattern must also match exactly once in OTHER_BUILD\n"
           "  --follow             the value is the target of the instruction at ADDRESS\n"
           "                       (branch or rip-relative operand), as a file offset\n"
           "  --rva                with --follow: the target's RVA\n"
           "  --arch x86|x64       decode a file that is neither PE nor ELF as code\n"
           "  --data               take the bytes as data, without decoding\n"
           "  --format FORMAT      wib (default), hex, single, c, array or all\n"
           "  --utf8               write messages in UTF-8 whatever the console's code page\n"
           "  -q, --quiet          no progress on standard error\n"
           "  -h, --help           show this help\n"
           "\n"
           "Exit status: 0 success, 1 no pattern made, 3 missing or unopenable file,\n"
           "             64 usage error, 70 internal error.\n";
}

struct CMakeCommandOptions {
    std::string target;
    std::string addressText;
    std::string other;
    std::string name;
    CMakeOptions make;
    CEntryRequest entries;
    std::optional<CodeArch> arch;
    bool data = false;
    PatternStyle style = PatternStyle::Wib;
};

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
};

CResult<CMakeCommandOptions, std::string> ReadMakeOptions(const CParsedArguments& arguments) {
    CMakeCommandOptions options;
    for (const CGivenOption& given : arguments.options) {
        const std::string_view text = given.value;
        switch (given.spec->id) {
        case OPTION_FOLLOW:
            options.entries.follow = true;
            break;
        case OPTION_RVA:
            options.entries.rva = true;
            break;
        case OPTION_DATA:
            options.data = true;
            break;
        case OPTION_NAME:
            options.name = text;
            if (!IsUsableEntryName(options.name))
                return Failure(
                    std::string("--name takes letters, digits, '_' and '.', not first a digit"));
            break;
        case OPTION_WILDCARDS: {
            std::optional<WildcardLevel> level = ParseWildcardLevel(text);
            if (!level)
                return Failure(std::string("--wildcards takes tight, balanced or loose"));
            options.make.level = *level;
            break;
        }
        case OPTION_MAX_LENGTH: {
            std::optional<uint64_t> length = ParseCount(text);
            if (!length || *length == 0 || *length > MAX_PATTERN_LENGTH_LIMIT)
                return Failure(std::string("--max-length takes a number of bytes from 1 to 4096"));
            options.make.maxLength = *length;
            break;
        }
        case OPTION_ALSO:
            options.other = text;
            break;
        case OPTION_ARCH:
            if (text == "x86")
                options.arch = CodeArch::X86;
            else if (text == "x64")
                options.arch = CodeArch::X64;
            else
                return Failure(std::string("--arch takes x86 or x64"));
            break;
        case OPTION_FORMAT: {
            std::optional<PatternStyle> style = ParsePatternStyle(text);
            if (!style)
                return Failure(std::string("--format takes wib, hex, single, c, array or all"));
            options.style = *style;
            break;
        }
        }
    }
    const std::vector<std::string>& positional = arguments.positional;
    if (positional.size() != 2)
        return Failure(std::string("make needs a target file and an address"));
    if (options.data && options.arch)
        return Failure(std::string("--data and --arch exclude each other"));
    if (options.entries.rva && !options.entries.follow)
        return Failure(std::string("--rva goes with --follow"));
    options.target = positional[0];
    options.addressText = positional[1];
    return options;
}

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIX64, value);
    return text;
}

std::string OneLineForms(const CSignature& signature, PatternStyle style) {
    std::string text;
    const PatternStyle styles[] = {PatternStyle::Hex, PatternStyle::Single, PatternStyle::CString,
                                   PatternStyle::Array};
    const char* labels[] = {"hex:    ", "single: ", "c:      ", "array:  "};
    for (size_t k = 0; k < 4; ++k) {
        if (style != PatternStyle::All && style != styles[k])
            continue;
        text += style == PatternStyle::All ? labels[k] : "";
        text += PatternLine(signature.pattern, styles[k]) + "\n";
    }
    if (signature.address != signature.start)
        text += "; the address is the match + 0x" + Hex(signature.address - signature.start) + "\n";
    return text;
}

int Run(const CMakeCommandOptions& options, const CTerminal& terminal) {
    std::optional<CAddress> address = ParseAddress(options.addressText);
    if (!address) {
        terminal.Error("bad address " + options.addressText +
                       ": give 0x1234 (file offset), rva:0x1234 or va:0x140001234");
        return EXIT_USAGE;
    }
    CLoadedBuild target;
    if (auto loaded = LoadBuild(options.target, target); !loaded) {
        terminal.Error(loaded.Error().message);
        return loaded.Error().status;
    }
    CResolvedAddress resolved = ResolveAddress(*address, target.image);
    if (!resolved) {
        terminal.Error(options.target + ": " +
                       AddressErrorMessage(resolved.error, *address, resolved.section));
        return EXIT_FAILED;
    }

    CMakeOptions make = options.make;
    std::optional<CodeArch> arch = options.arch ? options.arch : ArchOfImage(target.image);
    if (options.data)
        arch.reset();
    if (!arch && !options.data && target.image.IsMapped()) {
        terminal.Error(options.target + ": the machine is not x86; give --arch or --data");
        return EXIT_FAILED;
    }
    make.arch = arch;
    CLoadedBuild other;
    if (!options.other.empty()) {
        if (auto loaded = LoadBuild(options.other, other); !loaded) {
            terminal.Error(loaded.Error().message);
            return loaded.Error().status;
        }
        make.also = &other.view;
    }
    CMakeResult made = MakeSignature(target.view, resolved.offset, make);
    if (!made) {
        terminal.Error(options.target + ": " + made.detail);
        return EXIT_FAILED;
    }

    std::string out;
    if (options.style == PatternStyle::Wib || options.style == PatternStyle::All) {
        CEntryRequest request = options.entries;
        request.name = options.name.empty() ? "A_" + Hex(address->value) : options.name;
        CEntryText entries = MakeEntries(made.signature, target.view, arch, request);
        if (!entries) {
            terminal.Error(options.target + ": " + entries.error);
            return EXIT_FAILED;
        }
        out += entries.text;
    }
    if (options.style != PatternStyle::Wib)
        out += OneLineForms(made.signature, options.style);
    if (!terminal.OutputBytes(out)) {
        terminal.Error("cannot write standard output");
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

CCommandResult RunMake(const CParsedArguments& arguments, const CTerminal& terminal) {
    CResult<CMakeCommandOptions, std::string> options = ReadMakeOptions(arguments);
    if (!options)
        return Failure(CUsageError{options.Error()});
    return Run(*options, terminal);
}

} // namespace

const CCommand& MakeCommand() {
    static const CCommand command{"make", MAKE_OPTIONS, MakeUsage, RunMake};
    return command;
}
