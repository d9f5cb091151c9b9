#pragma once

#include "cli/CommandLineGrammar.h"
#include "cli/ProcessTarget.h"
#include "cli/UsageError.h"
#include "emit/EmitFormat.h"
#include "image/ImageLayout.h"
#include "messages/Language.h"
#include "platform/Result.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// The options of the search, the default command.
struct CCliOptions {
    std::string definitionPath;
    std::vector<std::string> targetPaths; // those given, then those of --targets-from
    std::string targetsFrom;              // a file of target paths, "-" for standard input
    bool nulSeparated = false;            // -0: that file's paths end in NUL, not LF
    std::string outputPath;               // empty: standard output
    bool utf8 = false;
    bool json = false;
    bool check = false;
    CImageReading reading;          // --mapped, --base: the targets are memory dumps
    std::optional<EmitFormat> emit; // --emit: the values as code or data, not the template
    std::string nameSpace;          // --namespace; empty: from the definition's file name
    CProcessOptions process;        // --pid, --module: a running process is the target
};

// The search's own options, for the grammar (-h, --help, --version, --utf8 and --quiet
// are common).
std::span<const COptionSpec> CliOptionSpecs();

// Reads the parsed arguments into options. False with what is wrong on a usage error. The paths of
// --targets-from are read later, by ReadTargetList.
CResult<CCliOptions, CUsageError> ReadCliOptions(const CParsedArguments& arguments);

// The help, in a language (UTF-8).
std::string CliUsage(Language language);
