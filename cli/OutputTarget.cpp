#include "cli/OutputTarget.h"

#include "platform/PrintableText.h"
#include "platform/SameFile.h"

std::optional<CUsageError> OutputOverwritesInput(const std::string& output,
                                                 const std::vector<CNamedInput>& inputs) {
    if (output == "-")
        return std::nullopt;
    for (const CNamedInput& input : inputs) {
        if (*input.path == output || IsSameFile(output, *input.path))
            return CUsageError{input.refusal,
                               {PrintableText(output, PrintableForm::Utf8Text),
                                PrintableText(*input.path, PrintableForm::Utf8Text)}};
    }
    return std::nullopt;
}
