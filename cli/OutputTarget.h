#pragma once

#include <optional>
#include <string>
#include <vector>

// One input file of a command, with what it is called in messages ("the target").
struct CNamedInput {
    const char* role;
    const std::string* path;
};

// The reason to refuse -o PATH when it names one of the inputs (as the same text or
// as the same file by another name, a link or "./"), which the output would overwrite.
// Standard output ("-") names no file.
std::optional<std::string> OutputOverwritesInput(const std::string& output,
                                                 const std::vector<CNamedInput>& inputs);
