#pragma once

#include "cli/UsageError.h"
#include "platform/Result.h"

#include <span>
#include <string>
#include <vector>

// One option of a command. Spelled -x (shortName) and/or --long (longName); an option
// with a valueName takes a value.
struct COptionSpec {
    int id;                       // what the command knows the option by
    char shortName;               // 0: none
    const char* longName;         // nullptr: none
    const char* valueName;        // nullptr: a flag; else what the value is, for English messages
    bool valueMayBeEmpty = false; // an empty value is a usage error unless this is set
};

struct CGivenOption {
    const COptionSpec* spec;
    std::string value; // empty for a flag
};

struct CParsedArguments {
    std::vector<CGivenOption> options; // in the order given
    std::vector<std::string> positional;
};

// The one option grammar of every command of wib2-cli:
//   -x, and short flags grouped as -xyz; a short option's value attached (-oFILE) or
//   as the next argument (-o FILE), also after grouped flags (-0oFILE);
//   --long, and a long option's value attached (--output=FILE) or next (--output FILE);
//   "--" ends the options; "-" and "" are arguments, not options.
// A value is the next argument whatever it looks like. False with what is wrong on a
// usage error.
CResult<CParsedArguments, CUsageError> ParseArguments(std::span<const std::string> arguments,
                                                      std::span<const COptionSpec> specs);
