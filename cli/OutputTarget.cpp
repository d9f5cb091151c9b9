/*
 * Compares the output path with each input and returns a message for the first clash. Equal text
 * settles it without asking whether both name the same file.
 */
#include "cli/OutputTarget.h"

#include "platform/SameFile.h"

std::optional<std::string> OutputOverwritesInput(const std::string& output,
                                                 const std::vector<CNamedInput>& inputs) {
    if (output == "-")
        return std::nullopt;
    for (const CNamedInput& input : inputs) {
        if (*input.path == output || IsSameFile(output, *input.path))
            return "-o " + output + " names " + input.role + " " + *input.path +
                   ", which the output would overwrite";
    }
    return std::nullopt;
}
