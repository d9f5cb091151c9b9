#pragma once

#include "cli/UsageError.h"
#include "messages/MessageId.h"

#include <optional>
#include <string>
#include <vector>

// One input file of a command, with the message that refuses -o naming it
// (OutputNamesTarget).
struct CNamedInput {
    MessageId refusal;
    const std::string* path;
};

// The reason to refuse -o PATH when it names one of the inputs (as the same text or
// as the same file by another name, a link or "./"), which the output would overwrite.
// Standard output ("-") names no file.
std::optional<CUsageError> OutputOverwritesInput(const std::string& output,
                                                 const std::vector<CNamedInput>& inputs);
