/*
 * Makes a pattern that finds one address in a target file and prints it as definition entries,
 * one-line forms or both. RunMake has ReadMakeOptions turn the parsed arguments into settings and
 * hands these to Run. Run checks the address text before it opens a file, then loads the target,
 * resolves the address to a file offset, settles the architecture and loads the other builds, and
 * only then makes the signature. The loaded builds live in Run until it returns, because the
 * signature maker and the entry text work on views that point into them.
 */
#include "cli/MakeCommand.h"
#include "cli/Command.h"
#include "cli/ExitStatus.h"
#include "cli/LoadedBuild.h"
#include "cli/TargetHeaders.h"

#include "image/Address.h"
#include "platform/File.h"
#include "platform/InputLimits.h"
#include "platform/PathExists.h"
#include "signature/CallIndex.h"
#include "signature/EntryText.h"
#include "signature/PatternText.h"
#include "signature/SignatureMaker.h"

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

// Fewer fixed bytes than this may match by chance in another build.
constexpr size_t MIN_FIXED_BYTES = 6;

// The limits and defaults here are plain text: the 6 fixed bytes repeat MIN_FIXED_BYTES, and must
// be changed along with it.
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
           "  --mapped             TARGET and the builds of --also are memory dumps, their\n"
           "                       sections at their RVAs (file offset = RVA)\n"
           "  --base ADDRESS       with --mapped, the image base the dump was loaded at, in\n"
           "                       place of the one its headers give\n"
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

// The settings of one run, checked for form but not yet against a file. The address stays as
// typed, so that Run can test its spelling and quote it in messages. At most one of arch and data
// is set, and entries gets its name only in Run.
struct CMakeCommandOptions {
    std::string target;
    std::string addressText;
    std::vector<std::string> others;
    std::string name;
    CMakeOptions make;
    CEntryRequest entries;
    std::optional<CodeArch> arch;
    bool data = false;
    PatternStyle style = PatternStyle::Wib;
    bool strict = false;
    CImageReading reading;
};

// Borrows the address parser, so a count may be decimal or hex: 0x40 is 64. A prefixed form such
// as rva:64 has another kind and is refused.
std::optional<uint64_t> ParseCount(std::string_view text) {
    std::optional<CAddress> number = ParseAddress(text);
    if (!number || number->kind != AddressKind::FileOffset)
        return std::nullopt;
    return number->value;
}

// The ids tie a row of MAKE_OPTIONS to its case in ReadMakeOptions. They are matched by value, so
// the order here and in the table is free.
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
};

// The 0 in each row means the option has no short form. A new option needs an id, a row here, a
// case in ReadMakeOptions and a line in the usage text.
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
};

// Goes through the options in the order given, then checks the rules that span several of them, so
// those do not depend on that order. A repeated option with a value overwrites the earlier one,
// except --also, which collects. The first error found is returned.
CResult<CMakeCommandOptions, std::string> ReadMakeOptions(const CParsedArguments& arguments) {
    CMakeCommandOptions options;
    bool mapped = false;
    const std::string* base = nullptr;
    for (const CGivenOption& given : arguments.options) {
        const std::string_view text = given.value;
        // There is no default case: an id without a case would be passed over silently.
        switch (given.spec->id) {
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
            // Points into arguments, which outlives this call; the text is read after the loop,
            // once it is known whether --mapped was given too.
            base = &given.value;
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
            // Zero is refused along with text that is no plain number. The message spells out
            // 4096, so it must change together with the constant.
            if (!length || *length == 0 || *length > MAX_PATTERN_LENGTH_LIMIT)
                return Failure(std::string("--max-length takes a number of bytes from 1 to 4096"));
            options.make.maxLength = *length;
            break;
        }
        case OPTION_MIN_LENGTH: {
            std::optional<uint64_t> length = ParseCount(text);
            if (!length || *length == 0 || *length > MAX_PATTERN_LENGTH_LIMIT)
                return Failure(std::string("--min-length takes a number of bytes from 1 to 4096"));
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
    CResult<CImageReading, std::string> reading = ReadImageReading(mapped, base);
    if (!reading)
        return Failure(reading.Error());
    options.reading = *reading;
    const std::vector<std::string>& positional = arguments.positional;
    if (positional.size() != 2)
        return Failure(std::string("make needs a target file and an address"));
    if (options.data && options.arch)
        return Failure(std::string("--data and --arch exclude each other"));
    // Compares the final values, defaults included: --min-length 100 alone is refused while the
    // longest pattern stays at the 64 bytes of the usage text.
    if (options.make.minLength > options.make.maxLength)
        return Failure(std::string("--min-length is more than --max-length"));
    if (options.entries.rva && options.entries.va)
        return Failure(std::string("--rva and --va exclude each other"));
    options.target = positional[0];
    options.addressText = positional[1];
    return options;
}

// Upper case digits with no 0x and no padding: 4660 gives 1234. Callers add the 0x where they want
// one.
std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIX64, value);
    return text;
}

// Writes one line for the style asked for, or all four, labelled, for All. Wib matches none of the
// styles here, and Run does not call this for it.
std::string OneLineForms(const CSignature& signature, PatternStyle style) {
    std::string text;
    const PatternStyle styles[] = {PatternStyle::Hex, PatternStyle::Single, PatternStyle::CString,
                                   PatternStyle::Array};
    // Runs parallel to styles: the same index must name the same form in both.
    const char* labels[] = {"hex:    ", "single: ", "c:      ", "array:  "};
    for (size_t k = 0; k < 4; ++k) {
        if (style != PatternStyle::All && style != styles[k])
            continue;
        text += style == PatternStyle::All ? labels[k] : "";
        text += PatternLine(signature.pattern, styles[k]) + "\n";
    }
    // A pattern may start before the address. With a start of 0x1000 and an address of 0x1008 the
    // note says match + 0x8; the subtraction is unsigned and relies on start not lying after the
    // address.
    if (signature.address != signature.start)
        text += "; the address is the match + 0x" + Hex(signature.address - signature.start) + "\n";
    return text;
}

// A number with a leading zero and no 0x, as nm prints addresses, would be read as
// decimal: such an address is refused with both readings.
std::optional<std::string> AmbiguousAddress(std::string_view text) {
    // Only the part after the colon is tested, so rva: and va: addresses are covered as well as
    // bare offsets.
    const size_t colon = text.find(':');
    const std::string_view number = colon == std::string_view::npos ? text : text.substr(colon + 1);
    // A lone 0 has one reading, an 0x prefix settles the base, and a digit from A to F rules out
    // decimal; none of these is ambiguous here.
    if (number.size() < 2 || number[0] != '0' || number[1] == 'x' || number[1] == 'X' ||
        number.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::string prefix(text.substr(0, text.size() - number.size()));
    // Drops the leading zeros but keeps one digit: 00401000 gives 401000. For 000 nothing but
    // zeros is found, and the minimum picks the last one, giving 0.
    const size_t first = std::min(number.find_first_not_of('0'), number.size() - 1);
    const std::string digits(number.substr(first));
    std::string readings = "decimal " + digits;
    // Each reading is shown in the other base as well when it parses: 401000 is 0x61E68 as
    // decimal, and 0x401000 is 4198400.
    if (std::optional<CAddress> decimal = ParseAddress(digits))
        readings += " (0x" + Hex(decimal->value) + ")";
    readings += " or hexadecimal 0x" + digits;
    if (std::optional<CAddress> hex = ParseAddress("0x" + digits))
        readings += " (" + std::to_string(hex->value) + ")";
    // The prefix is put back, so both suggestions can be typed as they stand: rva:00401000 offers
    // rva:0x401000 and rva:401000.
    return "ambiguous address " + std::string(text) + ": a leading zero without 0x reads as " +
           readings + "; write " + prefix + "0x" + digits + " or " + prefix + digits;
}

// What makes a pattern fragile: each is a warning, or with --strict a failure.
std::vector<std::string> Fragilities(const CSignature& signature, const std::string& name) {
    std::vector<std::string> found;
    if (signature.keepsMovingBytes)
        found.push_back(name + ": only the exact bytes, those that move too, are unique: the "
                               "next build needs a new pattern");
    // A mask value of 1 marks a byte that must match; the others are wildcards. Five such bytes
    // are reported, six are not.
    const size_t fixed = static_cast<size_t>(
        std::count(signature.pattern.mask.begin(), signature.pattern.mask.end(), 1));
    if (fixed < MIN_FIXED_BYTES)
        found.push_back(name + ": the pattern has only " + std::to_string(fixed) +
                        " fixed bytes, and may match by chance in another build");
    if (signature.start != signature.address)
        found.push_back(name + ": the pattern starts 0x" +
                        Hex(signature.address - signature.start) + " bytes before the address (" +
                        name + "_Match+0x" + Hex(signature.address - signature.start) + ")");
    return found;
}

// Returns the exit status and reports its own errors, unlike ReadMakeOptions, whose errors go back
// to the caller as a usage error. Standard output is written once, at the very end, so an earlier
// failure leaves it empty.
int Run(const CMakeCommandOptions& options, const CTerminal& terminal) {
    // Has to come before ParseAddress, which would accept such a number as decimal and lead to a
    // pattern for the wrong place.
    if (std::optional<std::string> ambiguous = AmbiguousAddress(options.addressText)) {
        terminal.Error(*ambiguous);
        return EXIT_USAGE;
    }
    std::optional<CAddress> address = ParseAddress(options.addressText);
    if (!address) {
        terminal.Error("bad address " + options.addressText +
                       ": give 0x1234 (file offset), rva:0x1234 or va:0x140001234");
        return EXIT_USAGE;
    }
    CLoadedBuild target;
    if (auto loaded = LoadBuild(options.target, target, options.reading); !loaded) {
        terminal.Error(loaded.Error().message);
        return loaded.Error().status;
    }
    // An RVA or VA needs the headers of the target, so this cannot be done before the load.
    CAddressResult resolved = ResolveAddress(*address, target.image);
    if (!resolved) {
        terminal.Error(options.target + ": " + AddressErrorMessage(resolved.Error(), *address));
        return EXIT_FAILED;
    }

    CMakeOptions make = options.make;
    // An explicit --arch wins over what the headers say, and --data then clears either, leaving no
    // architecture to decode with.
    std::optional<CodeArch> arch = options.arch ? options.arch : ArchOfImage(target.image);
    if (options.data)
        arch.reset();
    // A mapped image whose architecture is not known is refused rather than silently taken as
    // data. A file with no mapped image goes on without an architecture.
    if (!arch && !options.data && target.image.IsMapped()) {
        terminal.Error(options.target + ": the machine is not x86; give --arch or --data");
        return EXIT_FAILED;
    }
    make.arch = arch;
    // A deque does not move its elements when it grows at the end; in a vector, a second --also
    // could leave the pointers in make.also dangling.
    std::deque<CLoadedBuild> others; // stays in place: the views point into each
    for (const std::string& path : options.others) {
        // The other builds are read with the same --mapped and --base settings as the target, and
        // one that fails to load ends the command.
        if (auto loaded = LoadBuild(path, others.emplace_back(), options.reading); !loaded) {
            terminal.Error(loaded.Error().message);
            return loaded.Error().status;
        }
        make.also.push_back(&others.back().view);
    }
    CMakeResult made = MakeSignature(target.view, resolved->offset, make);
    if (!made) {
        terminal.Error(options.target + ": " + made.Error().detail);
        return EXIT_FAILED;
    }

    // The default name uses the number as typed, not the resolved offset: rva:0x1234 gives A_1234.
    const std::string name = options.name.empty() ? "A_" + Hex(address->value) : options.name;
    const std::vector<std::string> fragile = Fragilities(*made, name);
    // All the reasons are printed before --strict ends the command, so one run shows everything
    // that makes the pattern fragile.
    for (const std::string& warning : fragile)
        terminal.Error((options.strict ? "" : "warning: ") + warning);
    if (options.strict && !fragile.empty())
        return EXIT_FAILED;

    std::string out;
    if (options.style == PatternStyle::Wib || options.style == PatternStyle::All) {
        // A copy, since the options are const and the name is settled only here. The follow, rva
        // and va requests shape these entries alone; the one-line forms below do not see them.
        CEntryRequest request = options.entries;
        request.name = name;
        CEntryText entries = MakeEntries(*made, target.view, arch, request);
        if (!entries) {
            terminal.Error(options.target + ": " + entries.Error());
            return EXIT_FAILED;
        }
        out += *entries;
    }
    // With All, the one-line forms follow the entries in the same output.
    if (options.style != PatternStyle::Wib)
        out += OneLineForms(*made, options.style);
    if (!terminal.OutputBytes(out)) {
        terminal.Error("cannot write standard output");
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

// Separates the two ways to fail: a usage error is returned for the caller to report, while
// anything later is already reported by Run and comes back as a status.
CCommandResult RunMake(const CParsedArguments& arguments, const CTerminal& terminal) {
    CResult<CMakeCommandOptions, std::string> options = ReadMakeOptions(arguments);
    if (!options)
        return Failure(CUsageError{options.Error()});
    return Run(*options, terminal);
}

} // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid for
// every caller.
const CCommand& MakeCommand() {
    static const CCommand command{"make", MAKE_OPTIONS, MakeUsage, RunMake};
    return command;
}
